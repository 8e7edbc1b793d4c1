#pragma once

#include "core/host_commands.hpp"
#include "core/record_storage.hpp"

#include <string_view>

namespace verimora {

// Whether `text` is a UUID in its 36-character text form (any version, either case).
bool isRecordId(std::string_view text);

// Whether `text` is a real calendar day written yyyy-mm-dd.
bool isIsoDate(std::string_view text);

// The shifts a record may name, as the daily entry offers them.
bool isShift(std::string_view text);

// Adds the production record commands, answered from `storage`:
//   records_save   {id, date, shift, payload}  -> the saved record
//   record_get     {id}                        -> the record or null
//   records_list   {from, to}                  -> records dated from..to inclusive
//   record_update  {id, payload}               -> the record with its new payload
//   record_delete  {id}                        -> whether a record was removed
// Without storage every one of them rejects.
void addRecordCommands(HostCommandTable& table, RecordStorage* storage);

}  // namespace verimora
