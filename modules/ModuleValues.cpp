#include "modules/ModuleValues.h"

namespace q7 {

QString ColumnKey(const FieldRow &row) {
  return row.value == ValueKind::Bit ? row.column + u'#' + QString::number(row.bit) : row.column;
}

QMap<QString, QVariant> ByColumn(const std::vector<FieldRow> &rows, const FieldValues &values) {
  QMap<QString, QVariant> columns;
  for (const FieldRow &row : rows)
    if (row.value != ValueKind::None && values.contains(row.name))
      columns.insert(ColumnKey(row), values.value(row.name));
  return columns;
}

FieldValues ByName(const std::vector<FieldRow> &rows, const QMap<QString, QVariant> &columns) {
  FieldValues values;
  for (const FieldRow &row : rows)
    if (row.value != ValueKind::None && columns.contains(ColumnKey(row)))
      values.insert(row.name, columns.value(ColumnKey(row)));
  return values;
}

QString PlainCaption(const QString &caption) {
  QString text = caption;
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  text = text.simplified();
  while (text.endsWith(u':')) text = text.chopped(1).trimmed();
  return text;
}

}  // namespace q7
