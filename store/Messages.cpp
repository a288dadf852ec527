/*
 * Each message is written to standard error as one line and then passed to the handler kept in a
 * function-local static. When no handler is installed, the answer is the first button of the set.
 * SetMessageHandler swaps that static and returns the old handler, so a caller can put it back
 * later.
 */
#include "store/Messages.h"

#include <cstdio>

namespace q7 {

namespace {
// This is built on first use, so ShowMessage works before any handler is installed; an empty
// handler means none.
MessageHandler &CurrentHandler() {
  static MessageHandler handler;
  return handler;
}

MsgButton FirstButton(unsigned buttons) {
  // This order sets the default: for MbYes|MbNo|MbCancel the answer is MbYes, and an empty set
  // gives MbOK.
  for (MsgButton b : {MbOK, MbYes, MbNo, MbCancel})
    if (buttons & b) return b;
  return MbOK;
}
}  // namespace

QString MessageLine(MsgType type, const QString &text, const QString &cause) {
  QString line = MessageTitle(type) + QStringLiteral(": ") + DisplayText(text);
  if (!cause.isEmpty()) line += QStringLiteral(" (") + cause + u')';
  // Newlines in the text or cause become spaces, so each message stays one stderr line.
  line.replace(u'\n', u' ');
  return line;
}

MsgButton ShowMessage(MsgType type, unsigned buttons, const QString &text, const QString &cause) {
  std::fprintf(stderr, "%s\n", MessageLine(type, text, cause).toLocal8Bit().constData());
  std::fflush(stderr);
  if (CurrentHandler()) return CurrentHandler()(type, buttons, text, cause);
  return FirstButton(buttons);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
  MessageHandler previous = std::move(CurrentHandler());
  CurrentHandler() = std::move(handler);
  return previous;
}

QString MessageTitle(MsgType type) {
  switch (type) {
    case MsgType::Warning: return QStringLiteral("Advertencia");
    case MsgType::Error: return QStringLiteral("Error");
    case MsgType::Information: return QStringLiteral("Información");
    case MsgType::Confirmation: return QStringLiteral("Confirmar");
  }
  return {};
}

QString DisplayText(const QString &caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // For example, "&Guardar && salir" gives "Guardar & salir", and a trailing lone "&" is
    // dropped.
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;  // a single "&" only marks the next letter
    }
    out += caption[i];
  }
  return out;
}

}  // namespace q7
