#pragma once
// What a save changes: plain data, one item per field, table or group of
// files, with a text rendering for the final panel, the preview, the restore
// point's manifest and the command line. The same list is the plan a preview
// shows and the record a save leaves. No widget header here.
#include "store/NumberFormat.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace q7 {

// A number inside a change's text. It is written when the text is shown, in
// the style of whoever reads it (the regional settings of the final panel,
// of `--restore-points`), and in the fixed style in files read by programs.
struct ChangeNumber {
  double value = 0;
  int decimals = 0;
  bool percent = false;  // "16,00 %"
  bool operator==(const ChangeNumber &) const = default;
};

struct ChangeItem {
  QString file;         // the table or file as a person knows it ("q7CActivos.dat"); may be empty
  qint64 records = -1;  // records (or files) changed; -1 when not counted
  // What matters: "12.345 activos fijos movidos 2 años". With numbers, "{0}",
  // "{1}" ... stand for them and "{{" for a "{" (see ChangeText).
  QString text;
  QList<ChangeNumber> numbers{};
  // A change of one column: the field's name (its answers key; empty for a
  // column of the module's own step), the column, and the values before and
  // after in the fixed form (a number, a date as "YYYY-MM-DD", true or false,
  // a text, a list item's text; null where none stood). Empty column: a
  // change of another kind (a rollover, an installation).
  QString field{};
  QString column{};
  QJsonValue before{};
  QJsonValue after{};
  // The text with its numbers written in the given style.
  QString Text(const NumberStyle &style = RegionalNumbers()) const;
  // "q7CActivos.dat: 12.345 activos fijos movidos 2 años"; the text alone
  // without a file.
  QString Line(const NumberStyle &style = RegionalNumbers()) const;
  bool operator==(const ChangeItem &) const = default;
};

// A text to put into a ChangeItem with numbers, as it stands ("{" doubled).
QString ChangeText(const QString &literal);

struct ChangeSummary {
  QList<ChangeItem> items;

  bool IsEmpty() const { return items.isEmpty(); }
  QStringList Lines(const NumberStyle &style = RegionalNumbers()) const;
  QString Text(const NumberStyle &style = RegionalNumbers()) const;  // the lines joined with "\n"
  // Each item's text in the fixed style, with its pattern and numbers so that
  // a listing writes them in its reader's style.
  QJsonArray ToJson() const;
  static ChangeSummary FromJson(const QJsonArray &array);
  bool operator==(const ChangeSummary &) const = default;
};

}  // namespace q7
