#pragma once
// What a module's preparation gives its fields, as plain values: the data
// folder, the values its tables hold, the proposed period (the month of
// today), the year of the books (today's), the hotel's current date (today)
// and, for Contabilidad, the periods of the company "DEMO". The window sets
// them into its controls; a replay of answers starts from them. No widget
// here.
#include "modules/ModuleDescription.h"
#include "store/moduledata/AccountingRollover.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace q7 {

struct PreparedModule {
  QString dataFolder;
  // Only the fields the preparation gives a value; the others keep what
  // their rows build them with.
  FieldValues values;
  // The first inner page walked (Administrativo for "DEMO" starts at its
  // period page).
  int firstPage = 0;
  PeriodsImage periods{};  // Contabilidad: PERIODOS of "DEMO"
};

// A preparation that cannot go on: the message the window shows, and its
// cause.
class PreparationFailure : public std::runtime_error {
 public:
  PreparationFailure(QString message, QString cause);
  const QString &Message() const { return m_message; }
  const QString &Cause() const { return m_cause; }

 private:
  QString m_message;
  QString m_cause;
};

// "Error al inicializar la aplicación."
QString PreparationErrorText();
// Contabilidad without the company "DEMO" in the table file at path.
PreparationFailure NoDemoCompany(const QString &path);

// Prepares the module for the company on the day today. Throws
// PreparationFailure, or StoreError for a table that cannot be read.
PreparedModule PrepareModuleValues(const ModuleDescription &module, const QString &company, const QDate &today);

// The proposed period: the month of the date, its first and last days and
// its name.
FieldValues ProposedPeriod(const ModuleDescription &module, const QDate &today);

}  // namespace q7
