#pragma once
// Containers of a column of field frames: a separator line with a caption that heads a group of
// fields, and a group box that takes frames into it one below the other.
#include <QString>
#include <vector>

#include "frames/nFraControle_U.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nJvgGroupBox_U.h"

class TnPanel;

// A caption and a rule placed just above the frame of a field.
class TnFraGrupoSeparador : public TnFraControle {
    TARNEX_CLASS(TnFraGrupoSeparador, TnFraControle)
public:
    // Named "nFraGrupo_" + the field's owner's name + "_" + its component name (owner-less:
    // the field name, accents removed and blanks made "_", instead of the owner's name); a name
    // that is no identifier is not applied.
    TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo);
    // AAtalho: the letter that focuses the group's first enabled input; ACriarAbaixoField:
    // placed just below the field's frame instead of above it.
    TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo, const QString& AAtalho,
                        bool ACriarAbaixoField);
    TField* Field() const override { return FFieldGrupo; }
    TWinControl* GetControl() const override { return const_cast<TnFraGrupoSeparador*>(this); }
    const QString& TituloGrupo() const { return FTituloGrupo; }
    const QString& Atalho() const { return FAtalho; }
    bool CriarAbaixoField() const { return FCriarAbaixoField; }
    // Moves next to the field's frame (the definition's Control) when it has no parent yet,
    // shows the caption (with the shortcut: "Dados ( &D )"), finds the input its accelerator
    // focuses and lays the rule after the caption.
    void Configurar() override;
    // The separator keeps its own layout.
    void Alinhar(Integer ALabelWidth) override { (void)ALabelWidth; }
    // The input the caption's accelerator focuses: the first enabled one of the group, never one
    // before the field's frame in tab order; nil without shortcut.
    TWinControl* FocusControl() const { return FFocusControl; }

    TnPanel* nPanel = nullptr;

protected:
    void FrameResize() override {}
    bool DialogChar(QChar Char) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ConfigurarFocusControl();

    QString FTituloGrupo;
    TField* FFieldGrupo = nullptr;
    QString FAtalho;
    bool FCriarAbaixoField = false;
    TWinControl* FFocusControl = nullptr;
};

// A group box holding field frames, one below the other, in the order they were added. A click
// on the caption collapses it to the caption (its frames hidden and disabled) or expands it.
// Glyphs 388 (collapsed) and 387 (expanded) of the shared image list when one is registered.
class TnFraAccordion : public TnJvgGroupBox {
    TARNEX_CLASS(TnFraAccordion, TnJvgGroupBox)
public:
    explicit TnFraAccordion(TComponent* AOwner = nullptr);
    // Forgets the frames (they are not freed); back to the caption's height.
    void Clear();
    // Takes a field frame in (anything else is ignored): the box grows by its height (and 18
    // more with room for a separator); the first frame gives the box its parent, top and tab
    // order; the frame's control and label move 2 pixels left.
    void AddControle(TControl* AControle, bool APossuiSeparador);
    const std::vector<TnFraControle*>& Controles() const { return FControles; }

protected:
    // The box, then a grey rule at y 7 from the caption's width + 25 to the right edge.
    void Paint() override;

private:
    // Collapsed: "(Clique para Recolher)" in the caption becomes "(Clique para Expandir)" and the
    // frames are disabled; expanded: the other way round. Either way the frames keep their order
    // 25 pixels apart.
    void Recolhido(TObject* Sender);
    void Expandido(TObject* Sender);
    void TrocarDica(const QString& De, const QString& Para);
    void Reposicionar(bool Enabled);

    std::vector<TnFraControle*> FControles;
};
