#pragma once

// The commands the page keeps its saved shifts through. Every value is checked before anything is
// kept, and what is read back is listed or summed without letting one unreadable record hide the
// others.

#include "bridge/host_commands.hpp"
#include "records/record_storage.hpp"

#include <string_view>

namespace verimora {

// Whether `text` is a UUID in its 36-character text form (any version, either case).
bool isRecordId(std::string_view text);

// Whether `text` is a real calendar day written yyyy-mm-dd.
bool isIsoDate(std::string_view text);

// The shifts a record may name, as the daily entry offers them.
bool isShift(std::string_view text);

// Adds the production record commands, answered from `storage`, all of them background work.
// A record in full is {id, date, shift, createdAt, summary, payload}; summary and payload are
// the page's own JSON objects, whose values are checked by record_values.hpp before anything is
// kept: a fault is refused as "Kayıt saklanamadı (2026-07-04 Akşam): özetteki ...".
//   records_save             {id, date, shift, summary, payload} -> the saved record in full
//   record_get               {id}                                -> the record in full, or null
// The reading commands take "plants": "all" to read every plant's records on a shared server
// (without it, this plant's); a listing names each record's plant as "plant" where storage knows it.
//   records_list             {from, to}                          -> [{id, date, shift, createdAt, summary}]
//                                                                   dated from..to inclusive, by date then
//                                                                   saving order; no payloads. A kept
//                                                                   summary that fails the check is listed
//                                                                   with "unreadable": its reason
//   records_month_totals     {year}                              -> twelve months, January first (with
//                            {year, month}                          month 1-12: that month alone):
//                                                                   {shifts, workedDays, inputKg, wholeKg,
//                                                                   backlessKg, purchase, revenue, labor,
//                                                                   expense, profit, kilogramsByScore,
//                                                                   yieldGap, yieldGapShifts, unreadable},
//                                                                   the amounts as exact decimal texts
//                                                                   summed from the summaries, each shift's
//                                                                   rounded half away from zero as the page
//                                                                   shows it (money to 2 places, kilograms
//                                                                   to 3); kilogramsByScore maps each score
//                                                                   to its shifts' inputKg. A summary that
//                                                                   fails the check is left out of every sum
//                                                                   and named in unreadable as
//                                                                   {id, date, shift, reason}
//   records_years            {}                                  -> ascending years that hold a record
//   records_plants           {}                                  -> the plants storage holds records for,
//                                                                   in Turkish order (none on one computer)
//   records_year_plants      {year}                              -> {months, plants: [{plant, months}]}:
//                                                                   the twelve months of every plant and
//                                                                   of each plant, as records_month_totals
//   record_correct_purchase  {id, correction, summary}           -> the record in full, with `correction`
//                                                                   appended to payload.corrections and
//                                                                   its summary replaced; refused when the
//                                                                   new summary or payload fails the check
//   record_delete            {id}                                -> whether a record was removed
// A saved shift is never edited otherwise. Without storage every one of them rejects.
void addRecordCommands(HostCommandTable& table, RecordStorage* storage);

}  // namespace verimora
