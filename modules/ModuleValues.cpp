/*
 * Strips a caption's accelerator ampersands, keeping each doubled "&&" as one "&", collapses
 * whitespace and drops trailing colons.
 */
#include "modules/ModuleValues.h"

namespace q7 {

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
