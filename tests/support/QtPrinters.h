#pragma once
// How GoogleTest prints the Qt values a failed expectation shows: as text,
// not as byte dumps ("2-byte object <45-00>"). Every test file sees these
// (the test targets include this header first), so every expectation on a
// QString prints the same way.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QStringList &list, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
void PrintTo(const QDate &date, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
