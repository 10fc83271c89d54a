#pragma once
// TnFrmCalendario: the date picker of the date frames. A month calendar of 2, 6 or 12 months
// under a date edit that takes typed dates ("5" shows 05/01 of the current year, "01022024"
// types 01/02/2024) and keeps the calendar in step. "+" and "-" (or the calendar's menu) grow
// and shrink the layout, remembered per user in the program's ini ("TipoCalendario" in the
// section of the dialog's name).
//
//   auto* Dlg = rtl::CreateForm<TnFrmCalendario>(Frame);
//   if (Dlg->ShowModalDate(Hoje) == mrOk) Texto = rtl::DateToStr(Dlg->DataCalendario());
//   delete Dlg;
#include "platform/rtl/DateTime.h"
#include "ui/nFrmDlg_U.h"

class TMonthCalendar;
class TnEdit;
class TnLabel;
class TnPanel;
class TnPopupMenu;
class TMenuItem;

class TnFrmCalendario : public TnFrmDlg {
    TARNEX_CLASS(TnFrmCalendario, TnFrmDlg)
public:
    explicit TnFrmCalendario(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // DataCalendario := AData, then the modal result (mrOk when confirmed).
    TModalResult ShowModalDate(TDateTime AData);
    TDateTime DataCalendario() const { return FDataCalendario; }
    // The calendar and the edit (short date format) follow.
    void SetDataCalendario(TDateTime D);
    void SetEhPositionDefault(bool Value) { FEhPositionDefault = Value; }
    // 2, 6 or 12 (or another value read from the ini).
    Integer TipoCalendario() const { return FTipoCalendario; }
    // One month's size, measured when created.
    Integer TamPadraoH() const { return FTamPadraoH; }
    Integer TamPadraoW() const { return FTamPadraoW; }

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormKeyPress(TObject* Sender, QChar& Key);
    void nEdDataKeyPress(TObject* Sender, QChar& Key);
    void MonthCalendarClick(TObject* Sender);
    void MonthCalendarDblClick(TObject* Sender);
    void nBtnOkClick(TObject* Sender);
    void N2x1Click(TObject* Sender);
    void N6x1Click(TObject* Sender);
    void N12x1Click(TObject* Sender);

    TnPanel* pData = nullptr;
    TnLabel* nLabel1 = nullptr;
    TnEdit* nEdData = nullptr;
    TMonthCalendar* MonthCalendar = nullptr;
    TnPopupMenu* nPopupMenu1 = nullptr;
    TMenuItem* N2x1 = nullptr;
    TMenuItem* N6x1 = nullptr;
    TMenuItem* N12x1 = nullptr;

private:
    // Sizes the dialog for 2, 6 or 12 months.
    void AplicarLayout(Integer ATipo);

    Integer FTipoCalendario = 2;
    Integer FTamPadraoH = 0;
    Integer FTamPadraoW = 0;
    TDateTime FDataCalendario;
    bool FEhPositionDefault = true;
};
