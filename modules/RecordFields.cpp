#include "modules/RecordFields.h"

#include "modules/ModuleValues.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"

#include <map>

namespace q7 {

namespace {

bool Kept(const FieldRow &row) { return row.value != ValueKind::None && !row.table.isEmpty(); }

// The tables the rows keep values in, in the order first named.
QStringList TablesOf(const std::vector<FieldRow> &rows) {
  QStringList tables;
  for (const FieldRow &row : rows)
    if (Kept(row) && !tables.contains(row.table, Qt::CaseInsensitive)) tables << row.table;
  return tables;
}

QVariant ReadColumn(TableHandle &table, const FieldRow &row) {
  switch (row.value) {
    case ValueKind::Text: return table.AsText(row.column);
    case ValueKind::Lines: return WithoutCrLf(table.AsText(row.column));
    case ValueKind::Date: {
      const int serial = table.AsDate(row.column);
      return serial == 0 ? QVariant() : QVariant(SerialToDate(serial));
    }
    case ValueKind::Currency: return table.AsCurrency(row.column);
    case ValueKind::Boolean: return table.AsBoolean(row.column);
    case ValueKind::Integer:
    case ValueKind::Item: return table.AsInteger(row.column);
    case ValueKind::Bit: return ((table.AsInteger(row.column) >> row.bit) & 1) != 0;
    case ValueKind::None: break;
  }
  return {};
}

// The first record of each table, as the rows read it; a table without a
// record gives nothing.
template <class FolderOf>
FieldValues ReadRecords(const std::vector<FieldRow> &rows, const FolderOf &folderOf,
                        std::map<QString, std::map<QString, qint64>> *bitSets = nullptr) {
  FieldValues values;
  for (const QString &name : TablesOf(rows)) {
    TableHandle table;
    table.SetFolder(folderOf(name));
    table.SetTableName(name);
    table.Open();
    if (!table.IsEmpty()) {
      table.First();
      for (const FieldRow &row : rows) {
        if (!Kept(row) || row.table.compare(name, Qt::CaseInsensitive) != 0) continue;
        const QVariant value = ReadColumn(table, row);
        if (value.isValid()) values.insert(row.name, value);
        if (bitSets && row.value == ValueKind::Bit) (*bitSets)[name][row.column] = table.AsInteger(row.column);
      }
    }
    table.Close();
  }
  return values;
}

QString SummaryName(const FieldRow &row) {
  if (!row.summary.isEmpty()) return row.summary;
  const QString caption = PlainCaption(row.caption);
  return caption.isEmpty() ? row.spokenName : caption;
}

// A value as the summary writes it; numbers stand as {N} placeholders.
QString SummaryValue(const FieldRow &row, const QVariant &value, QList<ChangeNumber> &numbers) {
  switch (row.value) {
    case ValueKind::Date: {
      const QDate date = value.toDate();
      return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sin fecha");
    }
    case ValueKind::Boolean:
    case ValueKind::Bit: return value.toBool() ? QStringLiteral("sí") : QStringLiteral("no");
    case ValueKind::Item: {
      const int index = value.toInt();
      return index >= 0 && index < row.items.size() ? ChangeText(row.items.at(index)) : QString::number(index);
    }
    case ValueKind::Currency:
    case ValueKind::Integer:
      numbers.append({value.toDouble(), row.value == ValueKind::Integer ? 0 : row.limits.decimals, row.limits.percent});
      return QStringLiteral("{%1}").arg(numbers.size() - 1);
    case ValueKind::Text:
    case ValueKind::Lines: return ChangeText(QStringLiteral("«") + value.toString() + QStringLiteral("»"));
    case ValueKind::None: break;
  }
  return {};
}

bool SameValue(const FieldRow &row, const QVariant &before, const QVariant &after) {
  switch (row.value) {
    case ValueKind::Currency: return qRound64(before.toDouble() * 10000) == qRound64(after.toDouble() * 10000);
    case ValueKind::Date: return before.toDate() == after.toDate();
    case ValueKind::Boolean:
    case ValueKind::Bit: return before.toBool() == after.toBool();
    case ValueKind::Integer:
    case ValueKind::Item: return before.toLongLong() == after.toLongLong();
    default: return before.toString() == after.toString();
  }
}

}  // namespace

FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &dataFolder) {
  return ReadRecords(rows, [&](const QString &) { return dataFolder; });
}

SaveResult SaveRecordFields(const std::vector<FieldRow> &rows, const SaveRequest &request) {
  const QStringList tables = TablesOf(rows);
  // What stands before the save: the summary's "before" and the bits of the
  // bit sets no row names. A table that cannot be read is refused by the
  // transaction below, which names it.
  std::map<QString, std::map<QString, qint64>> bitSets;
  FieldValues before;
  bool read = false;
  try {
    before = ReadRecords(
        rows, [&](const QString &name) { return FindTableFile(request.files, name).folder; }, &bitSets);
    read = true;
  } catch (const std::exception &) {}

  SaveTransaction save(request.files, tables);
  SaveResult result;
  for (const QString &name : tables) {
    ColumnValues columns;
    std::map<QString, qint64> &bits = bitSets[name];
    for (const FieldRow &row : rows) {
      if (!Kept(row) || row.table.compare(name, Qt::CaseInsensitive) != 0 || !request.fields.contains(row.name))
        continue;
      const QVariant value = request.fields.value(row.name);
      switch (row.value) {
        case ValueKind::Lines: columns.push_back({row.column, FieldKind::Text, WithCrLf(value.toString())}); break;
        case ValueKind::Date: columns.push_back({row.column, FieldKind::Date, DateToSerial(value.toDate())}); break;
        case ValueKind::Bit: {
          qint64 &set = bits[row.column];
          set = value.toBool() ? (set | (qint64(1) << row.bit)) : (set & ~(qint64(1) << row.bit));
          break;
        }
        case ValueKind::Currency: columns.push_back({row.column, FieldKind::Currency, value.toDouble()}); break;
        case ValueKind::Boolean: columns.push_back({row.column, FieldKind::Boolean, value.toBool()}); break;
        case ValueKind::Integer:
        case ValueKind::Item: columns.push_back({row.column, FieldKind::Integer, value.toInt()}); break;
        case ValueKind::Text:
        case ValueKind::None: columns.push_back({row.column, FieldKind::Text, value.toString()}); break;
      }
      if (read && before.contains(row.name) && SameValue(row, before.value(row.name), value)) continue;
      ChangeItem item{FindTableFile(request.files, name).name, 1, ChangeText(SummaryName(row)) + QStringLiteral(": ")};
      if (read && before.contains(row.name))
        item.text += SummaryValue(row, before.value(row.name), item.numbers) + QStringLiteral(" → ");
      item.text += SummaryValue(row, value, item.numbers);
      result.summary.append(item);
    }
    for (const auto &[column, set] : bits) columns.push_back({column, FieldKind::Integer, int(set)});
    save.RequireColumns(name, columns);
    save.WriteFirstRecord(name, columns);
  }
  save.Commit();
  return result;
}

}  // namespace q7
