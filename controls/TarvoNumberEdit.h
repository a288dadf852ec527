#pragma once
// TTarvoNumberEdit: the single-line entry field for numbers, with its settings
// object TTarvoNumberObject (kind of number, bounds, value, decimals), a
// percent display mode, a character filter that judges the text as the key
// would leave it (the selection replaced, the character at the caret, in front
// of a "%"), correction of the text after every change, clean-up on entry and
// formatting on exit, a number-only paste (a rate with its "%" included) and a
// popup calculator. Every conversion uses the separators of q7::LocaleSettings().
#include "controls/EntryControl.h"
#include "store/Checks.h"
#include "store/NumberFormat.h"

#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class TCalculatorPopup;

// Settings of a numeric field. Each setter stores its value rounded to
// Decimales places and keeps MinValor <= ActValor <= MaxValor.
class TTarvoNumberObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(TDato TipoDato READ TipoDato WRITE SetTipoDato)
  Q_PROPERTY(bool NNegative READ NNegative WRITE SetNNegative)
  Q_PROPERTY(double MinValor READ MinValor WRITE SetMinValor)
  Q_PROPERTY(double MaxValor READ MaxValor WRITE SetMaxValor)
  Q_PROPERTY(double ActValor READ ActValor WRITE SetActValor)
  Q_PROPERTY(int Decimales READ Decimales WRITE SetDecimales)

 public:
  enum TDato { Entero = 0, Reales = 1 };
  Q_ENUM(TDato)

  static constexpr double DefaultMaxValor = 9999999999999.99;

  explicit TTarvoNumberObject(QObject *parent = nullptr);

  TDato TipoDato() const { return tipoDato_; }
  bool NNegative() const { return nNegative_; }
  double MinValor() const { return minValor_; }
  double MaxValor() const { return maxValor_; }
  double ActValor() const { return actValor_; }
  int Decimales() const { return decimales_; }

  void SetTipoDato(TDato value);
  // Stored with the form; no behaviour of the field consults it.
  void SetNNegative(bool value);
  void SetMinValor(double value);
  void SetMaxValor(double value);
  void SetActValor(double value);
  // Stores n, then rounds MinValor, MaxValor and ActValor to n places.
  void SetDecimales(int n);

  // Copies TipoDato, NNegative, MinValor, MaxValor and ActValor (not
  // Decimales); a null source is ignored.
  void Assign(const TTarvoNumberObject *source);

 private:
  TDato tipoDato_ = Reales;
  bool nNegative_ = false;
  double minValor_ = 0;
  double maxValor_ = DefaultMaxValor;
  double actValor_ = 0;
  int decimales_ = 2;
};

class TTarvoNumberEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(TTarvoNumberObject *TarvoNumberObject READ TarvoNumberObject WRITE SetTarvoNumberObject)
  // The settings object's values, reachable by name on the field itself.
  Q_PROPERTY(TTarvoNumberObject::TDato TipoDato READ TipoDato WRITE SetTipoDato)
  Q_PROPERTY(bool NNegative READ NNegative WRITE SetNNegative)
  Q_PROPERTY(double MinValor READ MinValor WRITE SetMinValor)
  Q_PROPERTY(double MaxValor READ MaxValor WRITE SetMaxValor)
  Q_PROPERTY(double ActValor READ ActValor WRITE SetActValor)
  Q_PROPERTY(int Decimales READ Decimales WRITE SetDecimales)
  Q_PROPERTY(TPorcent Porcent READ Porcent WRITE SetPorcent)
  Q_PROPERTY(double InitText READ InitText WRITE SetInitText)
  Q_PROPERTY(bool HideSeparator READ HideSeparator WRITE SetHideSeparator)
  Q_PROPERTY(bool ShowButton READ ShowButton WRITE SetShowButton)
  // Hint shown in the form's status bar on entry (the tool tip), when ShowHint is on.
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  // 3-D border flag the base form sets on every edit-like control (kept only).
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  // The value the text holds now (see AsFloat).
  Q_PROPERTY(double AsFloat READ AsFloat NOTIFY valueChanged USER true)
  Q_PROPERTY(int AsInteger READ AsInteger NOTIFY valueChanged)

 public:
  using TDato = TTarvoNumberObject::TDato;
  static constexpr TDato Entero = TTarvoNumberObject::Entero;
  static constexpr TDato Reales = TTarvoNumberObject::Reales;

  // Numero: never a percent sign; Porcentaje: the text always ends in "%";
  // Ambos: the user may type one "%", which is kept.
  enum TPorcent { Numero = 0, Porcentaje = 1, Ambos = 2 };
  Q_ENUM(TPorcent)

  // Code of the calculator's result button.
  static constexpr int CalculatorResultButton = 20;

  explicit TTarvoNumberEdit(QWidget *parent = nullptr);
  ~TTarvoNumberEdit() override;

  // The settings object, owned by the field.
  TTarvoNumberObject *TarvoNumberObject() const { return numberObject_; }
  // Copies the values of another settings object (see TTarvoNumberObject::Assign).
  void SetTarvoNumberObject(TTarvoNumberObject *source);

  TDato TipoDato() const;
  bool NNegative() const;
  double MinValor() const;
  double MaxValor() const;
  double ActValor() const;
  int Decimales() const;
  void SetTipoDato(TDato value);
  void SetNNegative(bool value);
  void SetMinValor(double value);
  void SetMaxValor(double value);
  void SetActValor(double value);
  void SetDecimales(int n);

  TPorcent Porcent() const { return porcent_; }
  void SetPorcent(TPorcent mode);

  // The value last given by the program; setting it renders the text with
  // the field's decimals (none for Entero). Typing does not change it.
  double InitText() const { return initText_; }
  void SetInitText(double value);

  bool HideSeparator() const { return hideSeparator_; }
  void SetHideSeparator(bool hide);

  // The calculator button is shown; Alt+Down opens the calculator only then.
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool show);

  QString Hint() const { return entry_.Hint(); }
  void SetHint(const QString &hint) { entry_.SetHint(hint); }
  bool ShowHint() const { return entry_.ShowHint(); }
  void SetShowHint(bool show) { entry_.SetShowHint(show); }
  bool Ctl3D() const { return entry_.Ctl3D(); }
  void SetCtl3D(bool value) { entry_.SetCtl3D(value); }

  // The text as it reads (store/NumberFormat.h: either mark, groups, a "%"
  // ignored); 0 when nothing can be read.
  double AsFloat() const;
  // AsFloat rounded to the nearest integer, a half going to the even
  // neighbour; clamped to the int range.
  int AsInteger() const;

  // A rule of the field's own, judged after its range while the field takes
  // typing: why a value is refused (a year of 0: q7::YearRefusal), an empty text
  // when it is taken. An empty rule takes every value in the range.
  using ValueRule = std::function<QString(double value)>;
  void SetValueRule(ValueRule rule) { valueRule_ = std::move(rule); }

  // What the field takes: its range, the decimals it shows and, while it
  // takes typing, its own rule.
  q7::NumberRule Rule() const;
  // Why the field would refuse this text when left (q7::NumberTextRefusal):
  // not a number, outside the range ("Debe estar entre 0,00 y 100,00"), too
  // many decimals, refused by the field's rule (an empty text stands for the
  // value leaving fills in); empty when it takes it.
  QString Judge(const QString &text) const;
  // The field takes its text as it stands.
  bool Acceptable() const;
  // Every shown entry field under root takes its text, numbers and dates
  // alike (q7::AcceptEntries); the first that does not gets the focus and
  // says why. A page checks it before it moves on.
  static bool AcceptAll(QWidget *root) { return q7::AcceptEntries(root); }

  // Requests as the context menu and the shortcuts make them.
  void PasteRequest();
  void CutRequest();
  void ClearRequest();

  // The popup calculator (created on first use).
  TCalculatorPopup *Calculator();
  void OpenCalculator();
  bool CalculatorOpen() const;

  // Fixed notation with d decimals in the regional style, thousands
  // separators unless hidden.
  static QString FormatNumber(double value, int decimals, bool thousandSeparators);
  // The value as the field keeps it: rounded to d decimals.
  static double RoundTo(double value, int decimals);

 public slots:
  // Hide QLineEdit's slots so every route to them goes through the requests.
  void paste() { PasteRequest(); }
  void cut() { CutRequest(); }

 signals:
  // The value the text holds changed, by the user or the program.
  void valueChanged(double value);
  // The user changed the value: typing, paste, cut, clear, calculator.
  void valueEdited(double value);
  // After a number was pasted or taken from the calculator.
  void OnPaste();
  // Before a cut is carried out.
  void OnCut();
  // Before a clear of the selection is carried out.
  void OnClear();

 protected:
  // The field's handlers of its own events; a subclass may replace them.
  // KeyPress sets key to a null QChar to discard the character.
  virtual void TarvoNumberEditKeyPress(QChar &key);
  virtual void TarvoNumberEditChange();
  virtual void TarvoNumberEditEnter();
  // False when the text was refused: it stays as typed, the focus comes back
  // and the field says why.
  virtual bool TarvoNumberEditExit();
  // Alt held with the button hidden: the key is discarded (returns true).
  bool TarvoNumberEditKeyDown(QKeyEvent *event);

  // The warning for a discarded character (the standard beep).
  virtual void Beep();

  virtual void DoPaste();
  virtual void DoCut();
  virtual void DoClear();

  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  bool event(QEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  // The text read by the rule of store/NumberFormat.h, "%" left out.
  static std::optional<q7::NumberReading> ReadText(const QString &text);
  // Decimals the field shows and takes (none for Entero).
  int ShownDecimals() const;
  // Beeps and says why beside the field.
  void Refuse(const QString &why);

  // Sets a text that differs from the current one, keeping the caret where
  // it can stay and the modified flag as it was.
  void SetText(const QString &newText);
  void OnTextChanged();
  // Passes each character through the filter, beeping for the rejected ones,
  // and inserts the accepted ones at the caret.
  void InsertFiltered(const QString &typed);
  void CalculatorButton(int code);
  void ReportEdit(double before);
  // Gives the calculator button its arrow once the button is to be seen.
  void FetchButtonIcon();

  TTarvoNumberObject *numberObject_ = nullptr;
  TPorcent porcent_ = Numero;
  double initText_ = 0;
  bool hideSeparator_ = false;
  bool showButton_ = false;
  bool enteredByMouse_ = false;  // the focus came with a press not released yet
  ValueRule valueRule_;
  QAction *buttonAction_ = nullptr;
  TCalculatorPopup *calculator_ = nullptr;
  double lastValue_ = 0;
  QString refusal_;  // why the key filter refused the last character
  q7::EntryControl entry_{this};
};
