#pragma once
// Containers of a column of field frames: a separator line with a caption that heads a group of
// fields, and a group box that takes frames into it one below the other.
#include <QString>
#include <vector>

#include "frames/nFraControle_U.h"
#include "platform/widgets/StdCtrls.h"

class TnPanel;

// A caption and a rule placed just above the frame of a field.
class TnFraGrupoSeparador : public TnFraControle {
    TARNEX_CLASS(TnFraGrupoSeparador, TnFraControle)
public:
    // Named "nFraGrupo_" + the field's owner's name + "_" + its component name (owner-less:
    // the field name, accents removed and blanks made "_", instead of the owner's name); a name
    // that is no identifier is not applied.
    TnFraGrupoSeparador(TComponent* AOwner, TField* AField, const QString& ATituloGrupo);
    TField* Field() const override { return FFieldGrupo; }
    const QString& TituloGrupo() const { return FTituloGrupo; }
    // Moves next to the field's frame (the definition's Control) when it has no parent yet,
    // shows the caption and lays the rule after it.
    void Configurar() override;
    // The separator keeps its own layout.
    void Alinhar(Integer ALabelWidth) override { (void)ALabelWidth; }

    TnPanel* nPanel = nullptr;

private:
    QString FTituloGrupo;
    TField* FFieldGrupo = nullptr;
};

// A group box holding field frames, one below the other, in the order they were added.
class TnFraAccordion : public TGroupBox {
    TARNEX_CLASS(TnFraAccordion, TGroupBox)
public:
    explicit TnFraAccordion(TComponent* AOwner = nullptr);
    // Forgets the frames (they are not freed); back to the caption's height.
    void Clear();
    // Takes a field frame in (anything else is ignored): the box grows by its height (and 18
    // more with room for a separator); the first frame gives the box its parent and top.
    void AddControle(TControl* AControle, bool APossuiSeparador);
    const std::vector<TnFraControle*>& Controles() const { return FControles; }

private:
    std::vector<TnFraControle*> FControles;
};
