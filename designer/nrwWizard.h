#pragma once
// TnrwWizardForm: what the designer's wizards share: the side panel with the vertical title
// (IconCaption, painted rotated), the "< &Anterior" / "&Próximo >" / "&Cancelar" buttons and the
// available and selected field lists with their four move buttons.
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"

class TButton;
class TGroupBox;
class TListBox;
class TPaintBox;
class TnrwLayout;

class TnrwWizardForm : public TForm {
    TARNEX_CLASS(TnrwWizardForm, TForm)
public:
    explicit TnrwWizardForm(TComponent* AOwner = nullptr);

    virtual void cmdNextClick(TObject* Sender);
    virtual void cmdBackClick(TObject* Sender);
    void cmdCancelClick(TObject* Sender);
    // ">" and "<" move the selected entries (through IncludedText / ExcludedText), ">>" and "<<"
    // all of them unchanged; then SetButtons.
    void IncludeBtnClick(TObject* Sender);
    void IncAllBtnClick(TObject* Sender);
    void ExcludeBtnClick(TObject* Sender);
    void ExcAllBtnClick(TObject* Sender);
    // ">" and ">>" with entries in srcList, "<" and "<<" with entries in dstList.
    void SetButtons();

    QString IconCaption;
    TnrwLayout* Layout = nullptr;

    TGroupBox* GroupBox1 = nullptr;
    TPaintBox* pntIcon = nullptr;
    TButton* cmdHelp = nullptr;
    TButton* cmdBack = nullptr;
    TButton* cmdNext = nullptr;
    TButton* cmdCancel = nullptr;
    TListBox* srcList = nullptr;
    TListBox* dstList = nullptr;
    TButton* IncludeBtn = nullptr;
    TButton* IncAllBtn = nullptr;
    TButton* ExcludeBtn = nullptr;
    TButton* ExAllBtn = nullptr;

protected:
    // The lists and their buttons on Page, from Top down.
    void BuildLists(TWinControl* Page, Integer Top);
    virtual QString IncludedText(const QString& Text) const { return Text; }
    virtual QString ExcludedText(const QString& Text) const { return Text; }

private:
    void pntIconPaint(TObject* Sender);
};
