/*
 * Bridges the program's own scalar functions to SQLite's C interface. DefineScalarFunction moves
 * the std::function to the heap and registers it as the function's user data, with CallFunction as
 * the callback and DeleteFunction as its destructor. On each call the engine enters CallFunction,
 * which wraps the context and arguments in a FunctionCall and runs the stored function.
 * FunctionCall's accessors read the arguments, and its Return and Fail methods set the one result
 * through the context.
 */
#include "store/sqlite/SqlFunction.h"

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <utility>

namespace q7 {

bool FunctionCall::IsNull(int index) const { return sqlite3_value_type(m_arguments[index]) == SQLITE_NULL; }

bool FunctionCall::IsText(int index) const { return sqlite3_value_type(m_arguments[index]) == SQLITE_TEXT; }

std::int64_t FunctionCall::Int64(int index) const { return sqlite3_value_int64(m_arguments[index]); }

QByteArray FunctionCall::TextBytes(int index) const {
  const unsigned char *text = sqlite3_value_text(m_arguments[index]);
  const int bytes = sqlite3_value_bytes(m_arguments[index]);
  // A NULL argument gives a null pointer here and comes back as an empty QByteArray; the byte
  // count is taken after the text, so it counts the UTF-8 form.
  return text ? QByteArray(reinterpret_cast<const char *>(text), bytes) : QByteArray();
}

void FunctionCall::ReturnNull() { sqlite3_result_null(m_context); }

void FunctionCall::ReturnText(const QByteArray &utf8) {
  // SQLITE_TRANSIENT makes the engine copy the bytes, since utf8 belongs to the caller.
  sqlite3_result_text64(m_context, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void FunctionCall::ReturnArgument(int index) { sqlite3_result_value(m_context, m_arguments[index]); }

void FunctionCall::Fail(const QString &message) {
  const QByteArray utf8 = message.toUtf8();
  sqlite3_result_error(m_context, utf8.constData(), static_cast<int>(utf8.size()));
}

namespace {

void CallFunction(sqlite3_context *context, int count, sqlite3_value **arguments) {
  FunctionCall call(context, count, arguments);
  // Nothing may be thrown through the engine's own frames.
  try {
    (*static_cast<ScalarFunction *>(sqlite3_user_data(context)))(call);
  } catch (const std::exception &e) {
    // A length of -1 lets the engine read the message up to its terminating NUL.
    sqlite3_result_error(context, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(context, "error en una función SQL del programa", -1);
  }
}

void DeleteFunction(void *function) { delete static_cast<ScalarFunction *>(function); }

}  // namespace

void DefineScalarFunction(Connection &connection, const QString &name, int arity, ScalarFunction function) {
  auto owned = std::make_unique<ScalarFunction>(std::move(function));
  const QByteArray utf8 = name.toUtf8();
  // The engine owns the function from here, and deletes it even when the
  // definition fails.
  const int rc = sqlite3_create_function_v2(connection.Handle(), utf8.constData(), arity,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, owned.release(),
                                            &CallFunction, nullptr, nullptr, &DeleteFunction);
  if (rc != SQLITE_OK) throw StoreError(connection.LastErrorMessage(), connection.Path());
}

}  // namespace q7
