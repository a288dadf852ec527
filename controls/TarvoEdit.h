#pragma once
// TTarvoEdit: the single-line text field of the entry-control library. It
// shows its hint in the owning base form's status text on entry, can pad its
// text on the left with zeros when the focus leaves it, and takes only text
// the tables can store: a key or a paste that would bring any other character
// is refused whole, with a note beside the field naming the character.
#include "controls/EntryControl.h"

#include <QLineEdit>
#include <functional>

namespace q7 {

// The text padded on the left with "0" up to maxLength characters. An empty
// text, a text already at or above maxLength, or maxLength 0 (no limit) give
// the text unchanged.
QString ZeroFilled(const QString &text, int maxLength);

}  // namespace q7

class TTarvoEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(TEdicion TipoEdicion READ TipoEdicion WRITE SetTipoEdicion)
  Q_PROPERTY(int Elementos READ Elementos WRITE SetElementos)
  Q_PROPERTY(bool FillCero READ FillCero WRITE SetFillCero)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_PROPERTY(QString Text READ text WRITE setText USER true)

 public:
  // Kept with the form; no behaviour of the field depends on it.
  enum TEdicion { Simple = 0, Combo = 1, SeleccionMultiple = 2 };
  Q_ENUM(TEdicion)

  using Handler = std::function<void()>;

  explicit TTarvoEdit(QWidget *parent = nullptr);
  ~TTarvoEdit() override;

  TEdicion TipoEdicion() const { return m_tipoEdicion; }
  void SetTipoEdicion(TEdicion value) { m_tipoEdicion = value; }
  int Elementos() const { return m_elementos; }
  void SetElementos(int value) { m_elementos = value; }
  bool FillCero() const { return m_fillCero; }
  void SetFillCero(bool value) { m_fillCero = value; }
  // 0 means no limit.
  int MaxLength() const { return m_maxLength; }
  void SetMaxLength(int value);

  // The hint is the field's tool tip; ShowHint off hides it and makes the
  // status text empty.
  QString Hint() const { return m_entry.Hint(); }
  void SetHint(const QString &hint) { m_entry.SetHint(hint); }
  bool ShowHint() const { return m_entry.ShowHint(); }
  void SetShowHint(bool value) { m_entry.SetShowHint(value); }
  bool Ctl3D() const { return m_entry.Ctl3D(); }
  void SetCtl3D(bool value) { m_entry.SetCtl3D(value); }

  QString Text() const { return text(); }
  void SetText(const QString &value) { setText(value); }

  // Focus enter: the owning base form shows the field's hint.
  virtual void TarvoEditEnter();
  // Focus exit: caret to the start, then the zero padding of FillCero.
  virtual void TarvoEditExit();

  // A form's own handler replaces the field's one (an empty handler puts the
  // field's own back); the form may call TarvoEditEnter/Exit itself.
  void SetOnEnter(Handler handler) { m_entry.SetOnEnter(std::move(handler)); }
  void SetOnExit(Handler handler) { m_entry.SetOnExit(std::move(handler)); }

 signals:
  void Entered();
  void Exited();

 protected:
  bool event(QEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;

 private:
  TEdicion m_tipoEdicion = Simple;
  int m_elementos = 0;
  bool m_fillCero = false;
  int m_maxLength = 0;
  q7::EntryControl m_entry{this};
};
