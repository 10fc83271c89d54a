#pragma once
// Property frames: one small frame per published property of an object, stacked top-down in a
// parent, reading the property on focus in and writing it back on focus out through the text
// form of TnPropInfo::AsString. CriarControles builds them for a whole object, nesting the
// properties of sub-objects and collection items 12 pixels further right.
//
//   TnClassInfo Info(&Config);
//   const Integer Borda = nTypInfoControles::CriarControles(&Info, Caixa, Caixa, nullptr, true, false,
//                                                           QString(), 0, 2, QString(), AoMudar);
#include <QString>
#include <limits>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/widgets/Forms.h"

class TnClassInfo;
class TnPropInfo;
class TnLabel;
class TnEdit;
class TComboBox;
class TnCheckListBox;
class TnMemo;
class TnButton;
class TStrings;
class TCollection;

// The base: a label only (properties with no editable text form, objects without a frame).
class TnTIFra : public TFrame {
    TARNEX_CLASS(TnTIFra, TFrame)
public:
    explicit TnTIFra(TComponent* AOwner = nullptr);

    TnPropInfo* PropInfo() const { return FPropInfo; }
    // The inner control; nullptr in the base and the collection frame.
    virtual TWinControl* Controle() const { return nullptr; }
    // The inner control's change event; nothing in the base.
    virtual TNotifyEvent ControlOnChange() const { return {}; }
    virtual void SetControlOnChange(const TNotifyEvent& Value) { (void)Value; }
    // Prepares the control for the property, captions the label with its name and reads it.
    virtual void SetarPropInfo(TnPropInfo* Value);
    // The inner control starts at AMaxWidth + 4 (AMaxWidth: the widest label's right edge).
    virtual void Alinhar(Integer AMaxWidth) { (void)AMaxWidth; }
    // Control to property / property to control.
    virtual void GravarProp() {}
    virtual void LerProp() {}

    // Enter moves to the next tab stop of the parent (Shift+Enter: the previous one).
    void ControlKeyPress(TObject* Sender, QChar& Key);
    void FrameEnter(TObject* Sender);
    // A value the property refuses keeps the focus here and raises.
    void FrameExit(TObject* Sender);

    TnLabel* nLabel = nullptr;

protected:
    void Resize() override;
    virtual void FrameResize() {}
    // The control at AMaxWidth + 4, stretched to the frame's right edge less 2.
    void AlinharControle(TControl* AControle, Integer AMaxWidth);

    TnPropInfo* FPropInfo = nullptr;
};

class TnTIFraEdit : public TnTIFra {
    TARNEX_CLASS(TnTIFraEdit, TnTIFra)
public:
    explicit TnTIFraEdit(TComponent* AOwner = nullptr);
    TWinControl* Controle() const override;
    TNotifyEvent ControlOnChange() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    void Alinhar(Integer AMaxWidth) override;
    void GravarProp() override;
    void LerProp() override;

    TnEdit* nEdit = nullptr;

protected:
    void FrameResize() override;
};

// Only Backspace, Enter, "-" and the digits reach the edit.
class TnTIFraEditInteiro : public TnTIFraEdit {
    TARNEX_CLASS(TnTIFraEditInteiro, TnTIFraEdit)
public:
    explicit TnTIFraEditInteiro(TComponent* AOwner = nullptr);

protected:
    virtual void nEditKeyPress(TObject* Sender, QChar& Key);
};

// "," and "." both type the decimal separator.
class TnTIFraEditReal : public TnTIFraEditInteiro {
    TARNEX_CLASS(TnTIFraEditReal, TnTIFraEditInteiro)
public:
    explicit TnTIFraEditReal(TComponent* AOwner = nullptr);

protected:
    void nEditKeyPress(TObject* Sender, QChar& Key) override;
};

// Enumerations and Booleans: a drop-down list of the value names.
class TnTIFraComboBox : public TnTIFra {
    TARNEX_CLASS(TnTIFraComboBox, TnTIFra)
public:
    explicit TnTIFraComboBox(TComponent* AOwner = nullptr);
    TWinControl* Controle() const override;
    TNotifyEvent ControlOnChange() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    void SetarPropInfo(TnPropInfo* Value) override;
    void Alinhar(Integer AMaxWidth) override;
    void GravarProp() override;
    void LerProp() override;

    TComboBox* nComboBox = nullptr;

protected:
    void FrameResize() override;
};

// Sets: one box per member.
class TnTIFraCheckListBox : public TnTIFra {
    TARNEX_CLASS(TnTIFraCheckListBox, TnTIFra)
public:
    explicit TnTIFraCheckListBox(TComponent* AOwner = nullptr);
    TWinControl* Controle() const override;
    TNotifyEvent ControlOnChange() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    void SetarPropInfo(TnPropInfo* Value) override;
    void Alinhar(Integer AMaxWidth) override;
    // "[m1,m2]" of the checked members.
    void GravarProp() override;
    // A member is checked when its whole name is among the set's members.
    void LerProp() override;

    TnCheckListBox* nCheckListBox = nullptr;

protected:
    void FrameResize() override;
};

// String lists: the memo edits a copy; writing replaces the content of the same list object.
class TnTIFraMemo : public TnTIFra {
    TARNEX_CLASS(TnTIFraMemo, TnTIFra)
public:
    explicit TnTIFraMemo(TComponent* AOwner = nullptr);
    TWinControl* Controle() const override;
    TNotifyEvent ControlOnChange() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    void SetarPropInfo(TnPropInfo* Value) override;
    void Alinhar(Integer AMaxWidth) override;
    void GravarProp() override;
    void LerProp() override;

    TnMemo* nMemo = nullptr;
    TStrings* FStrings = nullptr;  // not owned

protected:
    void FrameResize() override;
};

// Collections: "Add" appends an item and its frames, "Del" asks for an index and removes it.
class TnTIFraCollection : public TnTIFra {
    TARNEX_CLASS(TnTIFraCollection, TnTIFra)
public:
    explicit TnTIFraCollection(TComponent* AOwner = nullptr);
    ~TnTIFraCollection() override;
    TNotifyEvent ControlOnChange() const override { return FControlOnChange; }
    void SetControlOnChange(const TNotifyEvent& Value) override { FControlOnChange = Value; }
    void SetarPropInfo(TnPropInfo* Value) override;
    void Alinhar(Integer AMaxWidth) override;

    TCollection* Collection() const { return FCollection; }
    // The class infos of the items shown, in order (owned).
    Integer ItemInfoCount() const { return static_cast<Integer>(FListanTypInfo.size()); }
    TnClassInfo* AdicionarItemInfo(TObject* AItem);
    void AddItem();
    // Asks for the index of the item to delete.
    void DelItem();

    void sbAddClick(TObject* Sender);
    void sbDelClick(TObject* Sender);

    TnButton* sbAdd = nullptr;
    TnButton* sbDel = nullptr;
    TnTIFra* FraUltimo = nullptr;  // the last frame of the items (this frame while empty)
    QString PreName;               // qualified prefix of the items' properties, "" unqualified

private:
    void DeletarItem(Integer AIndex);
    void Mudou();
    std::vector<std::unique_ptr<TnClassInfo>> FListanTypInfo;
    TCollection* FCollection = nullptr;
    TNotifyEvent FControlOnChange;
};

namespace nTypInfoControles {
// What CriarControles returns when it made no frame.
constexpr Integer SemControles = std::numeric_limits<Integer>::min();

// Builds the frames of AClassInfo's object (sorted by name) in AParent, owned by AOwner, the
// first at ATop + 1 with its label at ALeft. AList (may be null) names properties to leave out
// (AIsIgnore) or the only ones to show; with AListIsFull the names and AName are dotted paths.
// ACaption goes before every label; AOnChange becomes each frame's ControlOnChange. Every
// frame of AParent is aligned to the widest label, whose right edge is returned.
Integer CriarControles(TnClassInfo* AClassInfo, TComponent* AOwner, TWinControl* AParent, TStrings* AList,
                       bool AIsIgnore, bool AListIsFull, const QString& AName, Integer ATop, Integer ALeft,
                       const QString& ACaption, const TNotifyEvent& AOnChange);

// The frame class for the property (nullptr: none).
TClass ClasseFrame(TnPropInfo* AProp);
// Alinhar on every property frame of AParent with the widest label's right edge, returned.
Integer AlinharFrames(TWinControl* AParent);
// Each property frame of AParent from AIndex on goes 1 pixel under the one before it.
void Empilhar(TWinControl* AParent, Integer AIndex);
}  // namespace nTypInfoControles
