// Value kinds of the tables: currency, day serials, OLE dates, Windows-1252.
#include "store/StoreError.h"
#include "store/sqlite/ValueKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace q7;

// CurrencyToUnits stores a value as whole ten-thousandths: 12.345678 times 10000 is 123456.78,
// which rounds to 123457, while a tie goes to the even unit, so 0.00005 gives 0 and 0.00015 gives
// 2.
TEST(ValueKinds, CurrencyRoundsHalfToEven) {
  struct Case {
    const char *name;
    double value;
    // The expected result, counted in ten-thousandths.
    std::int64_t units;
  } cases[] = {
      {"four decimals kept", 12.3457, 123457},
      {"fifth decimal rounds", 12.345678, 123457},
      {"tie to even down", 0.00005, 0},
      {"tie to even up", 0.00015, 2},
      {"tie 0.00025 to even", 0.00025, 2},
      {"just over tie", 0.000050001, 1},
      {"negative tie", -0.00015, -2},
      {"negative", -12.345678, -123457},
      {"zero", 0.0, 0},
      {"large", 9999999999999.99, 99999999999999900},
      {"binary inexact 1.005", 1.005, 10050},
      {"rate 16%", 16.0, 160000},
  };
  for (const Case &c : cases) EXPECT_EQ(CurrencyToUnits(c.value), c.units) << c.name;
}

TEST(ValueKinds, CurrencyRoundTripsToFourDecimals) {
  // 12.345678 becomes 123457 units and comes back as 12.3457, so only four decimals survive the
  // round trip.
  EXPECT_DOUBLE_EQ(UnitsToCurrency(CurrencyToUnits(12.345678)), 12.3457);
  EXPECT_DOUBLE_EQ(UnitsToCurrency(CurrencyToUnits(0.1)), 0.1);
}

TEST(ValueKinds, CurrencyRefusesWhatCannotBeStored) {
  EXPECT_THROW(CurrencyToUnits(std::numeric_limits<double>::quiet_NaN()), StoreError);
  EXPECT_THROW(CurrencyToUnits(std::numeric_limits<double>::infinity()), StoreError);
  // 1e16 is refused, while the large case above, 9999999999999.99, becomes 99999999999999900
  // units.
  EXPECT_THROW(CurrencyToUnits(1e16), StoreError);
}

TEST(ValueKinds, DateSerials) {
  // Serial 0 is 30 December 1899 and each serial adds one day, so -1 is the 29th.
  EXPECT_EQ(SerialToDate(0), QDate(1899, 12, 30));
  EXPECT_EQ(SerialToDate(1), QDate(1899, 12, 31));
  // Counting from 1899-12-30, 31 December is 1, 31 January is 32 and 28 February 1900 is 60, so 1
  // March is 61.
  EXPECT_EQ(DateToSerial(QDate(1900, 3, 1)), 61);
  EXPECT_EQ(DateToSerial(QDate(2025, 1, 15)), 45672);
  // An invalid date gives serial 0, the same serial as 1899-12-30.
  EXPECT_EQ(DateToSerial(QDate()), 0);
  EXPECT_EQ(SerialToDate(DateToSerial(QDate(2024, 2, 29))), QDate(2024, 2, 29));
  EXPECT_EQ(SerialToDate(-1), QDate(1899, 12, 29));
}

TEST(ValueKinds, IsoText) {
  EXPECT_EQ(SerialToIsoText(45672), QStringLiteral("2025-01-15"));
  EXPECT_EQ(SerialToIsoText(0), QStringLiteral("1899-12-30"));
  EXPECT_EQ(IsoTextToSerial(QStringLiteral("2025-01-15")), 45672);
  // A time after a space is accepted and dropped, while "2025-01-15x" below gets no value.
  EXPECT_EQ(IsoTextToSerial(QStringLiteral("2025-01-15 10:30:00")), 45672);
  // Empty text, a day the month lacks, another order, an unpadded month and letters all give no
  // value.
  for (const char *bad : {"", "2025-02-30", "15/01/2025", "2025-1-15", "abcd-ef-gh", "2025-01-15x"})
    EXPECT_FALSE(IsoTextToSerial(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ValueKinds, OleDates) {
  EXPECT_EQ(OleDateToSerial(45672.0), 45672);
  EXPECT_EQ(OleDateToSerial(45672.75), 45672);  // the time of day is dropped
  EXPECT_EQ(OleDateToSerial(0.0), 0);
  // NaN and 1e300 give serial 0 instead of throwing.
  EXPECT_EQ(OleDateToSerial(std::nan("")), 0);
  EXPECT_EQ(OleDateToSerial(1e300), 0);
  EXPECT_DOUBLE_EQ(SerialToOleDate(45672), 45672.0);
}

TEST(ValueKinds, Windows1252) {
  const QString spanish = QStringLiteral("Nómina Áreas Tamaños €");
  ASSERT_TRUE(CanEncodeWindows1252(spanish));
  const QByteArray bytes = EncodeWindows1252(spanish);
  // Each character becomes one byte, so the two sizes match.
  EXPECT_EQ(bytes.size(), spanish.size());
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF3);      // ó
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x80);  // €
  EXPECT_EQ(DecodeWindows1252(bytes), spanish);
  // An inner zero byte decodes to U+0000 and the text continues past it.
  EXPECT_EQ(DecodeWindows1252(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));

  // U+0080 and U+009F are no characters of the page: its bytes 0x80 and
  // 0x9F are "€" and "Ÿ".
  for (const QString &bad :
       {QStringLiteral("Ωmega"), QStringLiteral("日本"), QStringLiteral("emoji 😀"), QString(QChar(0x0141)),
        QString(QChar(0x0080)), QString(QChar(0x009F)), QStringLiteral("a") + QChar(0xD800), QString(QChar(0x2015))}) {
    // Characters off the page, a lone surrogate included, fail the check and make the encoder
    // throw StoreError.
    EXPECT_FALSE(CanEncodeWindows1252(bad)) << bad.toStdString();
    EXPECT_THROW(EncodeWindows1252(bad), StoreError) << bad.toStdString();
  }
}

// The page holds 256 characters, one per byte: every byte decodes to one and
// encodes back to itself, the bytes 0x80 to 0x9F to the page's own
// characters, the five it leaves unassigned to the characters of their codes.
TEST(ValueKinds, Windows1252EveryByte) {
  // Bytes 0x00 to 0xFF in order, so each index equals its byte.
  QByteArray all(256, Qt::Uninitialized);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  const QString text = DecodeWindows1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_TRUE(CanEncodeWindows1252(text));
  EXPECT_EQ(EncodeWindows1252(text), all);
  const struct {
    int byte;
    char16_t character;
  } cases[] = {
      {0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, u'€'}, {0x81, 0x0081}, {0x8A, u'Š'},
      {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x96, u'–'}, {0x99, u'™'},   {0x9D, 0x009D},
      {0x9F, u'Ÿ'},   {0xA0, 0x00A0}, {0xF1, u'ñ'},   {0xFF, u'ÿ'},
  };
  // Indexing the text by byte works because each byte decodes to exactly one character, as the
  // size check asserts.
  for (const auto &c : cases) EXPECT_EQ(text[c.byte], QChar(c.character)) << c.byte;
}
