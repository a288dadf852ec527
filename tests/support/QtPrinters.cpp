/*
 * Defines the PrintTo overloads that GoogleTest picks up for the Qt types; the QVariant printer
 * sends each known content type to the matching overload.
 */
#include "support/QtPrinters.h"

#include <QMetaType>

void PrintTo(const QString &text, std::ostream *os) {
  // Keeps a null string apart from an empty one, which prints as "".
  if (text.isNull()) {
    *os << "null QString";
    return;
  }
  *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &list, std::ostream *os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) *os << ", ";
    PrintTo(list.at(i), os);
  }
  *os << '}';
}

// Printable bytes as they are, the others escaped, so a blob with a NUL or a
// Windows-1252 byte inside reads plainly.
void PrintTo(const QByteArray &bytes, std::ostream *os) {
  static const char hex[] = "0123456789abcdef";
  *os << "b\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes get a backslash, so the printed text stays readable as one literal.
    if (byte == '"' || byte == '\\') {
      *os << '\\' << c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      *os << c;
    } else {
      *os << "\\x" << hex[byte >> 4] << hex[byte & 0xf];
    }
  }
  *os << '"';
}

void PrintTo(const QDate &date, std::ostream *os) {
  *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("invalid QDate"));
}

void PrintTo(const QVariant &value, std::ostream *os) {
  if (!value.isValid()) {
    *os << "invalid QVariant";
    return;
  }
  *os << "QVariant(" << value.metaType().name() << ", ";
  switch (value.metaType().id()) {
    case QMetaType::QString: PrintTo(value.toString(), os); break;
    case QMetaType::QStringList: PrintTo(value.toStringList(), os); break;
    case QMetaType::QByteArray: PrintTo(value.toByteArray(), os); break;
    case QMetaType::QDate: PrintTo(value.toDate(), os); break;
    // Any other type prints "null" when null, and otherwise its toString text, which is empty for
    // types that Qt cannot turn into a string.
    default:
      if (value.isNull())
        *os << "null";
      else
        *os << value.toString().toStdString();
  }
  *os << ')';
}
