#pragma once
#include "store/Messages.h"

namespace q7 {
// The real message box: a QMessageBox titled by its type, with the Spanish
// button captions "&Aceptar", "&Cancelar", "&Si", "&No"; the cause, when
// given, is the box's detail text. A box that offers "&No" has it as its
// default button, so Enter never answers a question with "&Si".
MsgButton ShowMessageDialog(MsgType type, unsigned buttons, const QString &text, const QString &cause = {});

// Makes ShowMessageDialog the handler of ShowMessage.
void InstallMessageDialog();
}  // namespace q7
