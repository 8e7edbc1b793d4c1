#include "text/turkish_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verimora {
namespace {

TEST(TurkishOrderTest, SortsNamesAsATurkishReaderLooksForThem) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  } cases[] = {
      // The letters Turkish adds sit after their Latin neighbours, not after z as their bytes do.
      {{"Ödemiş", "Merkez", "Çorlu", "Zile", "Cide", "Şile", "Sinop", "Uşak", "Ünye"},
       {"Cide", "Çorlu", "Merkez", "Ödemiş", "Sinop", "Şile", "Uşak", "Ünye", "Zile"}},
      // Dotless ı before dotted i, each beside its own capital.
      {{"İzmir", "Isparta", "ılgaz", "iğdır", "Hatay"}, {"Hatay", "ılgaz", "Isparta", "iğdır", "İzmir"}},
      {{"Ağrı", "Afyon", "Ağ", "Ağ 2"}, {"Afyon", "Ağ", "Ağ 2", "Ağrı"}},
      // Digits before letters; a circumflex and a capital only settle a tie.
      {{"Tesis 2", "Tesis 10", "Tesis A"}, {"Tesis 10", "Tesis 2", "Tesis A"}},
      {{"Kâhta", "Kahta", "kahta"}, {"kahta", "Kahta", "Kâhta"}},
  };
  for (const auto& c : cases) {
    auto names = c.names;
    sortTurkish(names);
    EXPECT_EQ(names, c.expected);
  }
}

}  // namespace
}  // namespace verimora
