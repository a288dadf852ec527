#pragma once
// The countries an installation run offers, in the order of the country page.
// Each has a folder of templates and installation files under q7Folder/ named
// as the country; adding a country is its folder and one row here.
#include <QString>

#include <vector>

namespace q7 {

struct Country {
  QString name;   // caption of its button, name of its folder, answers value
  bool proposed;  // chosen when the page opens (exactly one row)
};

// Page order; button n (1-based) is the control "RadioBP<n>".
const std::vector<Country> &Countries();
// Index in Countries() of the country chosen when the page opens.
int ProposedCountry();
// Index of the country with that name (letter case ignored), or -1.
int CountryIndex(const QString &name);

}  // namespace q7
