#pragma once
// Scalar SQL functions of the program's own, defined on one connection: a
// statement can then work on every record of a table in one pass (a date
// moved by whole years) without reading the records out and writing them back.
#include "store/sqlite/Sqlite.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

struct sqlite3_context;
struct sqlite3_value;

namespace q7 {

// One call of such a function: its arguments as the engine hands them, and
// the one result handed back. A call that sets no result returns NULL.
class FunctionCall {
 public:
  FunctionCall(sqlite3_context *context, int count, sqlite3_value **arguments)
      : m_context(context), m_count(count), m_arguments(arguments) {}

  int ArgumentCount() const { return m_count; }
  bool IsNull(int index) const;
  bool IsText(int index) const;
  // The argument as an integer (SQLite's conversion for any other kind).
  std::int64_t Int64(int index) const;
  // The argument's UTF-8 text, byte for byte as stored (any kind as text).
  QByteArray TextBytes(int index) const;

  void ReturnNull();
  void ReturnText(const QByteArray &utf8);
  // Hands an argument back as it came: its kind and its bytes.
  void ReturnArgument(int index);
  // Fails the statement that called the function with this message.
  void Fail(const QString &message);

 private:
  sqlite3_context *m_context;
  int m_count;
  sqlite3_value **m_arguments;
};

using ScalarFunction = std::function<void(FunctionCall &call)>;

// Defines `name` with `arity` arguments on the connection for as long as it
// is open: deterministic, and callable from statements only, never from the
// schema (a trigger, a view or an index of the file cannot run it). What the
// function throws fails the calling statement with the exception's text.
// Throws StoreError when the engine refuses the definition.
void DefineScalarFunction(Connection &connection, const QString &name, int arity, ScalarFunction function);

}  // namespace q7
