#pragma once
// TfrmnpqSave: the "Salvar Método" question of the query builder's prompted save: the changes go
// into the component on the host form, into an operating-system file, or nowhere.
//
//   std::unique_ptr<TfrmnpqSave> Dlg(new TfrmnpqSave(nullptr));
//   Dlg->ShowModal();
//   switch (Dlg->Status) { ... }   // 0 cancelled, 1 form, 2 file, 3 do not save
//
// The dialog has no close box and no cancel button (Escape does nothing); closed any other way
// than by its buttons (the window manager's close) it answers Cancel with Status 0.
#include "platform/widgets/Forms.h"

class TButton;
class TImage;
class TLabel;
class TRadioButton;

class TfrmnpqSave : public TForm {
    TARNEX_CLASS(TfrmnpqSave, TForm)
public:
    explicit TfrmnpqSave(TComponent* AOwner = nullptr);
    ~TfrmnpqSave() override;

    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdNo = nullptr;
    TLabel* labMsg = nullptr;
    TImage* imgForm = nullptr;
    TImage* imgFile = nullptr;
    TRadioButton* optForm = nullptr;
    TRadioButton* optFile = nullptr;
    // 0 cancelled, 1 into the component on the form, 2 into a file, 3 do not save.
    Byte Status = 0;

    void optFormClick(TObject* Sender);
    void optFileClick(TObject* Sender);
    void cmdNoClick(TObject* Sender);
    void cmdCancelClick(TObject* Sender);

protected:
    void DoClose(TCloseAction& Action) override;
};
