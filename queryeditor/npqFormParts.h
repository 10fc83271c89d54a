#pragma once
// Pieces the query editor's windows are built of.
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

namespace npqFormParts {

// A 75 x 25 button of the form, a tab stop.
inline TButton* NewButton(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top) {
    auto* Button = new TButton(Form);
    Button->SetName(QString::fromLatin1(Name));
    Button->SetParent(Form);
    Button->SetBounds(Left, Top, 75, 25);
    Button->SetCaption(Caption);
    Button->SetTabStop(true);
    return Button;
}

// A label of the form, one line high.
inline TLabel* NewLabel(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top,
                        Integer Width) {
    auto* Label = new TLabel(Form);
    if (Name != nullptr) {
        Label->SetName(QString::fromLatin1(Name));
    }
    Label->SetParent(Form);
    Label->SetBounds(Left, Top, Width, 13);
    Label->SetCaption(Caption);
    return Label;
}

// An empty edit of the form.
inline TEdit* NewEdit(TForm* Form, const char* Name, Integer Left, Integer Top, Integer Width) {
    auto* Edit = new TEdit(Form);
    Edit->SetName(QString::fromLatin1(Name));
    Edit->SetParent(Form);
    Edit->SetBounds(Left, Top, Width, 21);
    Edit->SetText(QString());
    return Edit;
}

// A control of the form named Name (none for nullptr) on Parent at the given bounds.
template <class T>
T* NewControl(TForm* Form, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
              Integer Height) {
    auto* Control = new T(Form);
    if (Name != nullptr) {
        Control->SetName(QString::fromLatin1(Name));
    }
    Control->SetParent(Parent);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

// A control named Name on Parent, aligned Align.
template <class T>
T* NewAligned(TComponent* Owner, TWinControl* Parent, const char* Name, TAlign Align) {
    auto* Control = new T(Owner);
    Control->SetName(QString::fromLatin1(Name));
    Control->SetParent(Parent);
    Control->SetAlign(Align);
    return Control;
}

// An aligned panel that only holds others: no bevel, no caption.
inline TPanel* NewHolder(TComponent* Owner, TWinControl* Parent, const char* Name, TAlign Align) {
    auto* Panel = NewAligned<TPanel>(Owner, Parent, Name, Align);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption(QString());
    return Panel;
}

// The caption above a list, aligned to the top of Parent.
inline TLabel* NewTitle(TComponent* Owner, TWinControl* Parent, const char* Name, const QString& Caption) {
    auto* Label = NewAligned<TLabel>(Owner, Parent, Name, alTop);
    Label->SetHeight(16);
    Label->SetCaption(Caption);
    return Label;
}

// A small modal dialog: dialog border without border icons, centred, "MS Sans Serif" 8 black.
inline void SetUpDialog(TForm* Form, const char* Name, const QString& Caption) {
    Form->SetName(QString::fromLatin1(Name));
    Form->SetCaption(Caption);
    Form->SetBorderStyle(bsDialog);
    Form->SetBorderIcons({});
    Form->SetPosition(poScreenCenter);
    Form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    Form->Font()->SetHeight(-11);
    Form->Font()->SetColor(clBlack);
}

// A definition editor window: client Width x Height, centred, "MS Sans Serif" 8 black, keys
// previewed.
inline void SetUpEditorWindow(TForm* Form, const char* Name, Integer Width, Integer Height) {
    Form->SetName(QString::fromLatin1(Name));
    Form->SetClientWidth(Width);
    Form->SetClientHeight(Height);
    Form->SetPosition(poScreenCenter);
    Form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    Form->Font()->SetHeight(-11);
    Form->Font()->SetColor(clBlack);
    Form->SetKeyPreview(true);
}

// A page of Pages, owned by the pages' owner.
inline TTabSheet* NewSheet(TPageControl* Pages, const char* Name, const QString& Caption) {
    auto* Sheet = new TTabSheet(Pages->Owner());
    Sheet->SetName(QString::fromLatin1(Name));
    Sheet->SetPageControl(Pages);
    Sheet->SetCaption(Caption);
    return Sheet;
}

}  // namespace npqFormParts
