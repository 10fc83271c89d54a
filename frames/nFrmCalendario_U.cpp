/*
 * Keeps three views of one date in step: the stored value, the calendar and the text edit. A click
 * on the calendar or a confirmed text goes through SetDataCalendario, which sets all three, while
 * typing updates only the calendar and the stored value. OK reads the edit again, so its text
 * decides what is returned. FormCreate measures one month before the first layout is applied;
 * FormShow then restores the saved layout and FormClose stores the current one.
 */
#include "frames/nFrmCalendario_U.h"

#include "core/nUtil/Datas.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/MonthCalendar.h"
#include "ui/nButton_U.h"
#include "ui/nEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"

// Handlers are registered under their method names as text, so renaming a method means changing
// its string too.
TARNEX_IMPLEMENT_CLASS(TnFrmCalendario) {
    P.Method("FormKeyPress", &TnFrmCalendario::FormKeyPress);
    P.Method("nEdDataKeyPress", &TnFrmCalendario::nEdDataKeyPress);
    P.Method("MonthCalendarClick", &TnFrmCalendario::MonthCalendarClick);
    P.Method("MonthCalendarDblClick", &TnFrmCalendario::MonthCalendarDblClick);
    P.Method("nBtnOkClick", &TnFrmCalendario::nBtnOkClick);
    P.Method("N2x1Click", &TnFrmCalendario::N2x1Click);
    P.Method("N6x1Click", &TnFrmCalendario::N6x1Click);
    P.Method("N12x1Click", &TnFrmCalendario::N12x1Click);
}

namespace {
// Shared by FormShow and FormClose; both must use the same key for the layout to be found again.
const QString ChaveTipo = QStringLiteral("TipoCalendario");

// Accepts only ASCII 0 to 9, unlike QChar::isDigit, which also takes digits of other scripts.
bool EhDigito(QChar C) {
    return C >= u'0' && C <= u'9';
}
}  // namespace

TnFrmCalendario::TnFrmCalendario(TComponent* AOwner, TnAction* _AAction) : TnFrmDlg(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmCalendario"));
    SetCaption(QStringLiteral("Calendário"));
    SetClientWidth(196);
    SetClientHeight(227);
    OnKeyPress = MakeEvent(this, &TnFrmCalendario::FormKeyPress);
    // OK closes only after the typed date was read.
    nBtnOk->SetModalResult(mrNone);
    nBtnOk->OnClick = MakeEvent(this, &TnFrmCalendario::nBtnOkClick);

    // Created before the label and the edit, which use it as parent. It takes the top strip and
    // the calendar fills the rest.
    pData = new TnPanel(this);
    pData->SetName(QStringLiteral("pData"));
    pData->SetParent(this);
    pData->SetAlign(alTop);
    pData->SetHeight(36);
    pData->SetBevelOuter(bvNone);
    pData->SetCaption(QString());

    nLabel1 = new TnLabel(this);
    nLabel1->SetName(QStringLiteral("nLabel1"));
    nLabel1->SetParent(pData);
    nLabel1->SetCaption(QStringLiteral("Data:"));
    nLabel1->SetBounds(8, 11, 30, 13);
    nLabel1->Font()->SetStyle(TFontStyles{fsBold});

    nEdData = new TnEdit(this);
    nEdData->SetName(QStringLiteral("nEdData"));
    nEdData->SetParent(pData);
    nEdData->SetBounds(44, 8, 121, 21);
    // Ten characters hold a full date such as 01/02/2024.
    nEdData->SetMaxLength(10);
    nEdData->SetTabOrder(0);
    nEdData->OnKeyPress = MakeEvent(this, &TnFrmCalendario::nEdDataKeyPress);
    nLabel1->SetFocusControl(nEdData);

    nPopupMenu1 = new TnPopupMenu(this);
    nPopupMenu1->SetName(QStringLiteral("nPopupMenu1"));
    const auto Item = [this](const char* ANome, const char* ACaption, void (TnFrmCalendario::*AClick)(TObject*)) {
        auto* I = new TMenuItem(this);
        I->SetName(QString::fromLatin1(ANome));
        I->SetCaption(QString::fromLatin1(ACaption));
        I->OnClick = MakeEvent(this, AClick);
        nPopupMenu1->Items()->Add(I);
        return I;
    };
    N2x1 = Item("N2x1", "2x", &TnFrmCalendario::N2x1Click);
    N6x1 = Item("N6x1", "6x", &TnFrmCalendario::N6x1Click);
    N12x1 = Item("N12x1", "12x", &TnFrmCalendario::N12x1Click);

    MonthCalendar = new TMonthCalendar(this);
    MonthCalendar->SetName(QStringLiteral("MonthCalendar"));
    MonthCalendar->SetParent(this);
    MonthCalendar->SetAlign(alClient);
    MonthCalendar->SetPopupMenu(nPopupMenu1);
    MonthCalendar->OnClick = MakeEvent(this, &TnFrmCalendario::MonthCalendarClick);
    MonthCalendar->OnDblClick = MakeEvent(this, &TnFrmCalendario::MonthCalendarDblClick);
}

TModalResult TnFrmCalendario::ShowModalDate(TDateTime AData) {
    SetDataCalendario(AData);
    return ShowModal();
}

// Drops the time of day, so 45000.75 is stored as 45000. It rewrites the edit's text, which is why
// the typing handler does not call it.
void TnFrmCalendario::SetDataCalendario(TDateTime D) {
    FDataCalendario = rtl::DateOf(D);
    MonthCalendar->SetDate(FDataCalendario);
    nEdData->SetText(rtl::DateToStr(FDataCalendario));
}

// The month size must be measured before AplicarLayout, which multiplies by it. Centring is
// switched on here, so SetEhPositionDefault(false) lasts only when called after this handler.
void TnFrmCalendario::FormCreate(TObject* Sender) {
    TnFrmDlg::FormCreate(Sender);
    SetDataCalendario(nUtil::DataAtual());
    FTamPadraoH = MonthCalendar->MonthHeight();
    FTamPadraoW = MonthCalendar->MonthWidth();
    FEhPositionDefault = true;
    AplicarLayout(2);
}

// With months 180 wide and 160 high and pData 36 high, type 6 gives 2 * 160 + 60 + 36 = 416 of
// height and 3 * 180 + 50 = 590 of width. A type other than 6 or 12 gets the one by two grid.
void TnFrmCalendario::AplicarLayout(Integer ATipo) {
    Integer Linhas = 1;
    Integer Colunas = 2;
    if (ATipo == 6) {
        Linhas = 2;
        Colunas = 3;
    } else if (ATipo == 12) {
        Linhas = 3;
        Colunas = 4;
    }
    SetHeight(Linhas * FTamPadraoH + 60 + pData->Height());
    SetWidth(Colunas * FTamPadraoW + 50);
    // Centring uses the new height and width, so it has to follow the resizing.
    if (FEhPositionDefault) {
        SetTop((rtl::Screen().Height() - Height()) / 2);
        SetLeft((rtl::Screen().Width() - Width()) / 2);
    }
    FTipoCalendario = ATipo;
}

void TnFrmCalendario::N2x1Click(TObject*) {
    AplicarLayout(2);
}

void TnFrmCalendario::N6x1Click(TObject*) {
    AplicarLayout(6);
}

void TnFrmCalendario::N12x1Click(TObject*) {
    AplicarLayout(12);
}

// Steps through 2, 6 and 12 and stops at the ends. The key is cleared even when the layout cannot
// change, and a stored type outside these three does not react to either key.
void TnFrmCalendario::FormKeyPress(TObject*, QChar& Key) {
    if (Key == u'+') {
        Key = QChar();
        if (FTipoCalendario == 2) {
            AplicarLayout(6);
        } else if (FTipoCalendario == 6) {
            AplicarLayout(12);
        }
    } else if (Key == u'-') {
        Key = QChar();
        if (FTipoCalendario == 12) {
            AplicarLayout(6);
        } else if (FTipoCalendario == 6) {
            AplicarLayout(2);
        }
    }
}

void TnFrmCalendario::FormShow(TObject* Sender) {
    TnFrmDlg::FormShow(Sender);
    if (nEdData->CanFocus()) {
        nEdData->SetFocus();
    }
    // When the ini cannot be read the dialog still opens, with the layout it already has.
    try {
        const auto Ini = nUtilArquivo::AbrirIniPrograma();
        const Integer Tipo = Ini->ReadInteger(nUtilArquivo::PegarSecaoIni(Name()), ChaveTipo, 2);
        if (Tipo == 2 || Tipo == 6 || Tipo == 12) {
            AplicarLayout(Tipo);
        } else {
            // An unknown number is kept without resizing, and FormClose writes it back unless a
            // menu item picks a layout first.
            FTipoCalendario = Tipo;
        }
    } catch (const std::exception&) {
    }
}

void TnFrmCalendario::FormClose(TObject* Sender, TCloseAction& Action) {
    TnFrmDlg::FormClose(Sender, Action);
    // A failure to save the layout must not keep the dialog from closing.
    try {
        const auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteInteger(nUtilArquivo::PegarSecaoIni(Name()), ChaveTipo, FTipoCalendario);
        nUtilArquivo::GravarIni(*Ini);
    } catch (const std::exception&) {
    }
}

void TnFrmCalendario::MonthCalendarClick(TObject*) {
    SetDataCalendario(MonthCalendar->Date());
}

// Goes through OK, which reads the edit and not the calendar; the edit holds the clicked date
// because MonthCalendarClick put it there.
void TnFrmCalendario::MonthCalendarDblClick(TObject*) {
    nBtnOk->Click();
}

// An invalid text throws before the modal result is set, so the dialog stays open. The date is
// stored before mrOk, ready for the caller to read.
void TnFrmCalendario::nBtnOkClick(TObject*) {
    TDateTime D;
    if (!rtl::TryStrToDate(nEdData->Text(), D)) {
        throw Exception(QStringLiteral("Data inválida!"));
    }
    SetDataCalendario(D);
    SetModalResult(mrOk);
}

// Judges the date that Texto + Key would form, fills its missing parts and drops the key when no
// valid date results.
void TnFrmCalendario::nEdDataKeyPress(TObject*, QChar& Key) {
    // Control characters such as Backspace (8) and Enter (13) pass unchecked.
    if (Key.unicode() <= 31) {
        return;
    }
    bool Calculado = false;
    QString Dia;
    QString Mes;
    QString Ano;
    // With just the slash selected, a digit would replace the separator, so it is dropped. Any
    // other selection skips the checks, and the calendar waits for a later key or OK.
    if (nEdData->SelText() == QLatin1String("/") && EhDigito(Key)) {
        Key = QChar();
    } else if (nEdData->SelLength() == 0) {
        if (Key == u',' || Key == u'.') {
            Key = u'/';
        }
        QString Texto = nEdData->Text();
        if (Key == u'/' && Texto.count(u'/') >= 2) {
            Key = QChar();
        } else {
            // Adds the slash the user left out: "01" plus "0" becomes "01/0", and "01/02" plus "2"
            // becomes "01/02/2". The caret is put at the end so that the pending key lands after
            // the new slash.
            if (EhDigito(Key) && ((Texto.size() == 2 && !Texto.contains(u'/')) ||
                                  (Texto.size() == 5 && Texto.count(u'/') == 1 && Texto.at(2) == u'/'))) {
                Texto += u'/';
                nEdData->SetText(Texto);
                nEdData->SetSelStart(static_cast<Integer>(Texto.size()));
                nEdData->SetSelLength(0);
            }
            // Parts not typed yet come back empty: "5" gives day 5 with empty month and year.
            const QStringList Partes = (Texto + Key).split(u'/');
            Dia = Partes.value(0);
            Mes = Partes.value(1);
            Ano = Partes.value(2);
            // A lone "0" may be the start of "05", so it counts as 01 for now instead of being
            // refused.
            if (Dia.isEmpty() || Dia == QLatin1String("0")) {
                Dia = QStringLiteral("01");
            }
            if (Mes.isEmpty() || Mes == QLatin1String("0")) {
                Mes = QStringLiteral("01");
            }
            bool AnoOk = false;
            const int ValorAno = Ano.toInt(&AnoOk);
            // An empty year, or "0" to "000" while still being typed, stands for the current year.
            // "0000" is complete, is not replaced and fails the check below.
            if (Ano.isEmpty() || (AnoOk && ValorAno == 0 && Ano.size() <= 3)) {
                Word A = 0;
                Word M = 0;
                Word D = 0;
                rtl::DecodeDate(nUtil::DataAtual(), A, M, D);
                Ano = QString::number(A);
            }
            Calculado = true;
            bool DiaOk = false;
            bool MesOk = false;
            const int VD = Dia.toInt(&DiaOk);
            const int VM = Mes.toInt(&MesOk);
            const int VA = Ano.toInt(&AnoOk);
            TDateTime Data;
            // The range tests come before the casts, since a larger number would wrap in a Word.
            // "31/0" plus "2" forms 31/02, which does not exist, so the "2" is dropped.
            const bool Valida = DiaOk && MesOk && AnoOk && VD > 0 && VM > 0 && VA > 0 && VA <= 9999 &&
                                rtl::TryEncodeDate(static_cast<Word>(VA), static_cast<Word>(VM),
                                                   static_cast<Word>(VD), Data);
            if (!Valida) {
                Key = QChar();
            }
        }
    }
    TDateTime Data;
    // Only the calendar and the stored date follow; rewriting the edit here would turn a
    // half-typed "5" into a full date. A refused key leaves both as they were.
    if (Calculado && rtl::TryStrToDate(Dia + u'/' + Mes + u'/' + Ano, Data)) {
        MonthCalendar->SetDate(Data);
        FDataCalendario = MonthCalendar->Date();
    }
}
