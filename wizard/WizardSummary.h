#pragma once
// The summary of what a save changed (or, in a preview, would change), shown
// on the final panel below the final message, which keeps its words.
#include "store/history/ChangePlan.h"

class Tq7UpdateModuloForm;

// Puts the summary lines under LMensaje (label "LResumen", made on first use)
// and fits the group round message, summary and "&Salir" again, centred on
// the panel. In a preview the message says plainly that nothing was written.
void ShowChangeSummary(Tq7UpdateModuloForm &form, const q7::ChangeSummary &summary, bool preview);

// A summary's line as the panel shows it: a text value of more than 40
// characters is cut there, with "…" at the cut.
QString CutLongTexts(const QString &line);

// The summary's lines as the panel shows them, one "• " line each.
QString SummaryLines(const q7::ChangeSummary &summary);

// The message of the final panel in a preview.
QString PreviewMessage(const QString &moduleName);
