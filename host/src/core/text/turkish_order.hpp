#pragma once

// Names in the order a Turkish reader looks for them, whatever the process locale or a server's
// collation: a b c ç d e f g ğ h ı i j k l m n o ö p r s ş t u ü v y z, a capital beside its small
// letter (I beside ı, İ beside i), digits and marks before letters.

#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// Whether `left` comes before `right`: letters first by the alphabet above, then by their marks
// (a before â), then small before capital; names equal in all of that by their bytes.
bool turkishLess(std::string_view left, std::string_view right);

// `names` sorted by turkishLess.
void sortTurkish(std::vector<std::string>& names);

}  // namespace verimora
