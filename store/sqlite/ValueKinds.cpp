#include "store/sqlite/ValueKinds.h"

#include "store/StoreError.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace q7 {

namespace {

// value * 10000 rounded half to even, decided on the shortest decimal text
// of the double: 0.00015 is stored as 0.000149999..., yet it is the tie the
// user typed, and 1.5 ten-thousandths goes to 2.
std::int64_t RoundTenThousandths(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text(buf, res.ptr);
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  std::string intPart = text;
  std::string frac;
  if (auto dot = text.find('.'); dot != std::string::npos) {
    intPart = text.substr(0, dot);
    frac = text.substr(dot + 1);
  }
  while (frac.size() < 5) frac += '0';
  std::string kept = intPart + frac.substr(0, 4);
  const char first = frac[4];
  const bool restNonZero = frac.find_first_not_of('0', 5) != std::string::npos;
  // intPart can be long for large values; the caller has checked the range.
  std::int64_t units = 0;
  for (char c : kept) units = units * 10 + (c - '0');
  bool up = false;
  if (first > '5')
    up = true;
  else if (first == '5')
    up = restNonZero || (units % 2 != 0);
  if (up) ++units;
  return negative ? -units : units;
}

}  // namespace

std::int64_t CurrencyToUnits(double value) {
  // Keep well inside int64 and inside the exactness of the decimal text.
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e14)
    throw StoreError(QStringLiteral("Valor monetario fuera de rango: %1").arg(value));
  return RoundTenThousandths(value);
}

double UnitsToCurrency(std::int64_t units) { return static_cast<double>(units) / 10000.0; }

QDate SerialBaseDate() { return QDate(1899, 12, 30); }

QDate SerialToDate(int serial) { return SerialBaseDate().addDays(serial); }

int DateToSerial(const QDate &date) {
  if (!date.isValid()) return kNoDate;
  return static_cast<int>(SerialBaseDate().daysTo(date));
}

QString SerialToIsoText(int serial) {
  const QDate d = SerialToDate(serial);
  return QStringLiteral("%1-%2-%3")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<int> IsoTextToSerial(const QString &text) {
  const QString t = text.trimmed();
  // Accept a time part after the date (written by other programs); it is dropped.
  const QString datePart = t.left(10);
  if (datePart.size() != 10 || datePart[4] != u'-' || datePart[7] != u'-') return std::nullopt;
  if (t.size() > 10 && t[10] != u' ' && t[10] != u'T') return std::nullopt;
  bool okY = false, okM = false, okD = false;
  const int y = datePart.mid(0, 4).toInt(&okY);
  const int m = datePart.mid(5, 2).toInt(&okM);
  const int d = datePart.mid(8, 2).toInt(&okD);
  if (!okY || !okM || !okD) return std::nullopt;
  const QDate date(y, m, d);
  if (!date.isValid()) return std::nullopt;
  return DateToSerial(date);
}

int OleDateToSerial(double oleDate) {
  if (!std::isfinite(oleDate)) return 0;
  const double day = std::trunc(oleDate);
  if (day > std::numeric_limits<int>::max() || day < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(day);
}

double SerialToOleDate(int serial) { return static_cast<double>(serial); }

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F. Every other byte is
// the character of its own code, the five bytes this range leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) included. The page is a fixed table of 256
// characters: looked up here rather than through a converter, which would
// load a whole conversion library for it at the first field shown.
constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character in Windows-1252; -1 when the page has none.
int Windows1252Byte(char16_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i)
    if (kHighCharacters[i] == character) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace

bool CanEncodeWindows1252(const QString &text) {
  for (const QChar character : text)
    if (Windows1252Byte(character.unicode()) < 0) return false;
  return true;
}

QByteArray EncodeWindows1252(const QString &text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int byte = Windows1252Byte(text[i].unicode());
    if (byte < 0) throw StoreError(QStringLiteral("El texto contiene caracteres que Windows-1252 no admite: ") + text);
    bytes[i] = static_cast<char>(byte);
  }
  return bytes;
}

QString DecodeWindows1252(const QByteArray &bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80] : char16_t(byte));
  }
  return text;
}

}  // namespace q7
