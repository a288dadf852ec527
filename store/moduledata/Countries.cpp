/*
 * Holds the fixed list of countries offered by an installation run, and looks countries up by name
 * or by the flag that marks the proposed one.
 */
#include "store/moduledata/Countries.h"

namespace q7 {

const std::vector<Country> &Countries() {
  static const std::vector<Country> rows = {
      {QStringLiteral("Colombia"), false}, {QStringLiteral("Aruba"), false},      {QStringLiteral("Honduras"), false},
      {QStringLiteral("Panama"), true},    {QStringLiteral("Costa Rica"), false}, {QStringLiteral("Nicaragua"), false},
  };
  return rows;
}

int ProposedCountry() {
  const auto &rows = Countries();
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[i].proposed) return i;
  return 0;
}

int CountryIndex(const QString &name) {
  const auto &rows = Countries();
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace q7
