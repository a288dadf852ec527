#include "modules/RecordFields.h"

#include "modules/ModuleValues.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace q7 {

namespace {

bool Kept(const FieldRow &row) { return row.value != ValueKind::None && !row.table.isEmpty(); }

bool SameTable(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

// A column's value as the table keeps it (see ColumnChange), as the row's
// field holds it; invalid for NULL.
QVariant FieldValueOf(const FieldRow &row, const QVariant &stored) {
  if (!stored.isValid() || stored.isNull()) return {};
  switch (row.value) {
    case ValueKind::Text: return stored.toString();
    case ValueKind::Lines: return WithoutCrLf(stored.toString());
    case ValueKind::Date: {
      const std::optional<int> serial = IsoTextToSerial(stored.toString());
      return serial ? QVariant(SerialToDate(*serial)) : QVariant();
    }
    case ValueKind::Currency: return UnitsToCurrency(stored.toLongLong());
    case ValueKind::Boolean: return stored.toLongLong() != 0;
    case ValueKind::Integer:
    case ValueKind::Item: return stored.toInt();
    case ValueKind::Bit: return ((stored.toLongLong() >> row.bit) & 1) != 0;
    case ValueKind::None: break;
  }
  return {};
}

// The first record of each table, as the rows read it; a table without a
// record gives nothing.
FieldValues ReadRecords(const std::vector<FieldRow> &rows, const QString &folder) {
  FieldValues values;
  for (const QString &name : TablesOf(rows)) {
    TableHandle table;
    table.SetFolder(folder);
    table.SetTableName(name);
    table.Open();
    if (!table.IsEmpty()) {
      table.First();
      for (const FieldRow &row : rows) {
        if (!Kept(row) || !SameTable(row.table, name)) continue;
        const QVariant value = ReadColumn(table, row);
        if (value.isValid()) values.insert(row.name, value);
      }
    }
    table.Close();
  }
  return values;
}

// The field's own name: its caption may be shared ("Activo", "Nombre"), the
// name a screen reader says is not.
QString SummaryName(const FieldRow &row) {
  if (!row.summary.isEmpty()) return row.summary;
  return row.spokenName.isEmpty() ? PlainCaption(row.caption) : row.spokenName;
}

// The bit sets of a table as they stand in its first record: the bits no row
// names are kept. NULL or no record: no bit set.
qint64 StoredBits(SaveTransaction &save, const QString &name, const QString &column) {
  Statement first(save.Db(), QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1")
                                 .arg(QuoteIdentifier(column), save.Table(name), save.OrderByKey(name)));
  const qint64 bits = first.Step() ? first.ColumnInt64(0) : 0;
  first.Reset();
  return bits;
}

// A date a period or the current date needs: a date that cannot be formed
// refuses the save instead of being stored as "no date".
void RequireDate(const FieldRow &row, const QVariant &value, const QString &table) {
  if (row.value != ValueKind::Date || row.rule == FieldRule::None) return;
  if (!value.toDate().isValid())
    throw TableWriteError(table, QStringLiteral("fecha no válida para el campo ") + row.column);
}

// The summary's line for a field whose column changes: "Fax: «a» → «b»", the
// value alone when the table had no record.
ChangeItem FieldLine(const QString &file, const FieldRow &row, const QVariant &before, const QVariant &after,
                     bool hadRecord) {
  ChangeItem item{file, 1, ChangeText(SummaryName(row)) + QStringLiteral(": ")};
  if (hadRecord) item.text += SummaryValue(row, before, item.numbers) + QStringLiteral(" → ");
  item.text += SummaryValue(row, after, item.numbers);
  item.field = row.name;
  item.column = row.column;
  item.before = hadRecord ? FixedValue(row, before) : QJsonValue();
  item.after = FixedValue(row, after);
  return item;
}

// A column of the module's own (or one no row explains) as it stands: texts
// in quotes, numbers as they are.
QString OwnValue(const QVariant &stored) {
  if (!stored.isValid() || stored.isNull()) return QStringLiteral("sin valor");
  if (stored.typeId() == QMetaType::QString) return ChangeText(QStringLiteral("«") + stored.toString() + u'»');
  return ChangeText(stored.toString());
}

QJsonValue OwnFixed(const QVariant &stored) {
  if (!stored.isValid() || stored.isNull() || stored.typeId() == QMetaType::QByteArray) return {};
  if (stored.typeId() == QMetaType::QString) return stored.toString();
  return stored.toDouble();
}

ChangeItem OwnLine(const QString &file, const QString &summary, const ColumnChange &change, bool hadRecord) {
  ChangeItem item{file, 1, ChangeText(summary.isEmpty() ? change.column : summary)};
  if (change.kind != FieldKind::Blob) {
    item.text += QStringLiteral(": ");
    if (hadRecord) item.text += OwnValue(change.before) + QStringLiteral(" → ");
    item.text += OwnValue(change.after);
  }
  item.column = change.column;
  item.before = OwnFixed(change.before);
  item.after = OwnFixed(change.after);
  return item;
}

}  // namespace

QString SummaryValue(const FieldRow &row, const QVariant &value, QList<ChangeNumber> &numbers) {
  if (!value.isValid() || value.isNull())
    return row.value == ValueKind::Date ? QStringLiteral("sin fecha") : QStringLiteral("sin valor");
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

QJsonValue FixedValue(const FieldRow &row, const QVariant &value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (row.value) {
    case ValueKind::Date: {
      const QDate date = value.toDate();
      return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue();
    }
    case ValueKind::Boolean:
    case ValueKind::Bit: return value.toBool();
    case ValueKind::Item: {
      const int index = value.toInt();
      return index >= 0 && index < row.items.size() ? QJsonValue(row.items.at(index)) : QJsonValue(index);
    }
    case ValueKind::Currency: return value.toDouble();
    case ValueKind::Integer: return value.toLongLong();
    case ValueKind::Text:
    case ValueKind::Lines: return value.toString();
    case ValueKind::None: break;
  }
  return {};
}

FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &dataFolder) {
  return ReadRecords(rows, dataFolder);
}

FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &folder,
                               const std::function<bool(const FieldRow &)> &which) {
  std::vector<FieldRow> taken;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(taken), which);
  return ReadRecords(taken, folder);
}

ModuleSaveOutput WriteRecordFields(const std::vector<FieldRow> &rows, const ModuleSaveInput &request,
                                   const OwnColumns &own) {
  // The tables the save writes: those of the rows and own columns that the
  // request's files hold (the demonstration company's leave out the company
  // list).
  QStringList tables;
  const auto among = [&](const QString &name) {
    for (const TableFile &file : request.files)
      if (SameTable(file.name, name)) return true;
    return false;
  };
  for (const QString &name : TablesOf(rows))
    if (among(name)) tables << name;
  for (const OwnColumn &column : own)
    if (among(column.table) && !tables.contains(column.table, Qt::CaseInsensitive)) tables << column.table;

  // Every value is formed before anything is opened: a date that cannot be
  // formed refuses the save with every table untouched.
  for (const FieldRow &row : rows)
    if (Kept(row) && among(row.table) && request.fields.contains(row.name))
      RequireDate(row, request.fields.value(row.name), FindTableFile(request.files, row.table).name);

  SaveTransaction save(request.files, tables);
  // Each table's columns, checked before anything is written.
  std::vector<ColumnValues> columns(size_t(tables.size()));
  for (qsizetype t = 0; t < tables.size(); ++t) {
    const QString &name = tables[t];
    ColumnValues &values = columns[size_t(t)];
    std::map<QString, qint64> bitSets;
    for (const FieldRow &row : rows) {
      if (!Kept(row) || !SameTable(row.table, name) || !request.fields.contains(row.name)) continue;
      const QVariant value = request.fields.value(row.name);
      switch (row.value) {
        case ValueKind::Lines: values.push_back({row.column, FieldKind::Text, WithCrLf(value.toString())}); break;
        case ValueKind::Date: values.push_back({row.column, FieldKind::Date, DateToSerial(value.toDate())}); break;
        case ValueKind::Bit: {
          if (!bitSets.contains(row.column)) {
            save.RequireColumns(name, {{row.column, FieldKind::Integer, 0}});
            bitSets[row.column] = StoredBits(save, name, row.column);
          }
          qint64 &set = bitSets[row.column];
          set = value.toBool() ? (set | (qint64(1) << row.bit)) : (set & ~(qint64(1) << row.bit));
          break;
        }
        case ValueKind::Currency: values.push_back({row.column, FieldKind::Currency, value.toDouble()}); break;
        case ValueKind::Boolean: values.push_back({row.column, FieldKind::Boolean, value.toBool()}); break;
        case ValueKind::Integer:
        case ValueKind::Item: values.push_back({row.column, FieldKind::Integer, value.toInt()}); break;
        case ValueKind::Text:
        case ValueKind::None: values.push_back({row.column, FieldKind::Text, value.toString()}); break;
      }
    }
    for (const auto &[column, set] : bitSets) values.push_back({column, FieldKind::Integer, int(set)});
    for (const OwnColumn &column : own)
      if (SameTable(column.table, name)) values.push_back(column.value);
    save.RequireColumns(name, values);
  }

  // The plan: per table, the columns whose values differ, decided once; the
  // summary says each of them, and the save writes them and nothing else.
  std::vector<RecordPlan> plans;
  ModuleSaveOutput result;
  for (qsizetype t = 0; t < tables.size(); ++t) {
    const QString &name = tables[t];
    const QString file = FindTableFile(request.files, name).name;
    RecordPlan plan = save.PlanFirstRecord(name, columns[size_t(t)]);
    const bool hadRecord = plan.rowid.has_value();
    if (!hadRecord && plan.changes.empty())
      result.summary.append({file, 1, QStringLiteral("registro nuevo, con los valores de la tabla")});
    for (const ColumnChange &change : plan.changes) {
      bool said = false;
      for (const FieldRow &row : rows) {
        if (!Kept(row) || !SameTable(row.table, name) || !request.fields.contains(row.name) ||
            row.column.compare(change.column, Qt::CaseInsensitive) != 0)
          continue;
        const QVariant before = hadRecord ? FieldValueOf(row, change.before) : QVariant();
        const QVariant after = FieldValueOf(row, change.after);
        // A bit set changes for the boxes whose bit differs (a set that was
        // NULL, for the boxes now on; the column's own line says the rest).
        if (row.value == ValueKind::Bit && hadRecord &&
            (before.isValid() ? before.toBool() == after.toBool() : !after.toBool()))
          continue;
        result.summary.append(FieldLine(file, row, before, after, hadRecord));
        said = true;
      }
      if (said) continue;
      QString summary;
      for (const OwnColumn &column : own)
        if (SameTable(column.table, name) && column.value.column.compare(change.column, Qt::CaseInsensitive) == 0)
          summary = column.summary;
      result.summary.append(OwnLine(file, summary, change, hadRecord));
    }
    plans.push_back(std::move(plan));
  }
  for (const RecordPlan &plan : plans) save.WriteRecordPlan(plan);
  save.Commit();
  return result;
}

}  // namespace q7
