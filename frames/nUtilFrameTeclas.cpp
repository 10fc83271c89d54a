// The key filter of typed fields: decimal comma, hours, dates and value lists.
#include <QStringView>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Utilitarios.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "frames/nTiposDado.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/StdCtrls.h"

namespace nUtilFrame {

namespace {

using namespace nTiposDado;

bool EhSeparadorHora(QChar C) {
    return C == u'+' || C == u',' || C == u'.' || C == u':';
}

// Reads a short run of digits; -1 (or ADefault) when it is not one.
int LerNumero(QStringView S, int ADefault) {
    // Nine digits give at most 999999999, which fits an int; a tenth could overflow it.
    if (S.isEmpty() || S.size() > 9) {
        return ADefault;
    }
    int Valor = 0;
    for (const QChar C : S) {
        if (C < u'0' || C > u'9') {
            return ADefault;
        }
        Valor = Valor * 10 + (C.unicode() - u'0');
    }
    return Valor;
}

// Lets the key filters, written against InEditTexto, work on a TEdit. It does not own the edit,
// which must outlive it; the callers below build it on the stack for a single call.
class TEditTecla : public InEditTexto {
public:
    explicit TEditTecla(TEdit* AEdit) : FEdit(AEdit) {}
    Integer SelStart() const override { return FEdit->SelStart(); }
    void SetSelStart(Integer Value) override { FEdit->SetSelStart(Value); }
    Integer SelLength() const override { return FEdit->SelLength(); }
    void SetSelLength(Integer Value) override { FEdit->SetSelLength(Value); }
    QString SelText() const override { return FEdit->SelText(); }
    QString Text() const override { return FEdit->Text(); }
    void SetText(const QString& Value) override { FEdit->SetText(Value); }

private:
    TEdit* FEdit;
};

void MoverCursorFim(InEditTexto* AControl) {
    AControl->SetSelStart(AControl->Text().size());
    AControl->SetSelLength(0);
}

// Rewrites the text as S + X and moves the caret to the end, so that a key still pending in the
// caller lands after X. S should be the current text, since whatever the control held is replaced.
void Acrescentar(InEditTexto* AControl, const QString& S, const QString& X) {
    AControl->SetText(S + X);
    MoverCursorFim(AControl);
}

bool CursorNoFim(const InEditTexto* AControl, const QString& S) {
    return AControl->SelLength() == 0 && AControl->SelStart() == S.size();
}

// Whether the key may follow S in an hour text.
bool ValidarMinutosDigitados(TnTipoData ATipo, const QString& S, QChar AKey) {
    const qsizetype P = S.indexOf(u':');
    if (P < 0) {
        return true;
    }
    const qsizetype Depois = S.size() - P - 1;
    if (ATipo == ntdMinutoParaHoras || ATipo == ntdMinutoPara2Horas) {
        // Joins the minutes typed so far with the new key, as if it were added at the end. "12:5"
        // with 9 gives 59 and passes, while "12:6" with 0 gives 60 and is refused. The default of
        // 60 makes LerNumero refuse a pair that is not made of digits.
        const QString M = (QStringView(S).mid(P + 1, 2).toString() + AKey).trimmed();
        if (M.size() == 2 && LerNumero(M, 60) >= 60) {
            return false;
        }
        return Depois < 2;
    }
    if (ATipo == ntdSegundoParaHoras) {
        return P + 1 <= 3;
    }
    // DigitarHoras gets here with ntdMinutoParaHorasCent: two digits are allowed after the colon,
    // without the limit of 60, so "12:7" accepts a 5.
    return Depois <= 1;
}

// Hours of up to three digits, then minutes (and seconds).
void DigitarHoras(InEditTexto* AControl, TnTipoData ATipo, QChar& Key) {
    // With a selection the key replaces text, so none of the checks below, which assume an
    // insertion, are applied.
    if (AControl->SelLength() > 0) {
        return;
    }
    const QString S = AControl->Text();
    if (!ValidarMinutosDigitados(ATipo, S, Key)) {
        Key = QChar();
        return;
    }
    // The colon is written here and the key is then dropped, so comma, point and plus also give a
    // colon, and a second one is never added.
    if (EhSeparadorHora(Key)) {
        if (!S.contains(u':') && CursorNoFim(AControl, S)) {
            Acrescentar(AControl, S, QStringLiteral(":"));
        }
        Key = QChar();
        return;
    }
    const qsizetype Sep = S.count(u':');
    // Adds the colon before the digit that needs it: "123" with 4 becomes "123:" and then "123:4".
    // For seconds the colons come after two and five characters, as in "12:34:".
    if ((S.size() == 3 && Sep == 0) ||
        (ATipo == ntdSegundoParaHoras && (S.size() == 2 || S.size() == 5) && Sep < 2)) {
        Acrescentar(AControl, S, QStringLiteral(":"));
    }
}

// hh:mm with hours 0..23.
void Digitar2Horas(InEditTexto* AControl, QChar& Key) {
    QString S = AControl->Text();
    if (CursorNoFim(AControl, S)) {
        // A first digit from 2 to 9 followed by 3 to 9 cannot form an hour, except 23. For "2" and
        // 3 the text becomes "23" and the key turns into the colon. For "2" and 7 the colon is
        // added first, giving "2:7".
        if (Key >= u'3' && Key <= u'9' && S.size() == 1 && S[0] != u'0' && S[0] != u'1') {
            if (S == u"2" && Key == u'3') {
                Acrescentar(AControl, S, QStringLiteral("3"));
                Key = u':';
            } else if (S != u":") {
                Acrescentar(AControl, S, QStringLiteral(":"));
            }
        } else if (Key >= u'0' && Key <= u'2' && S.size() == 1 && (S[0] < u'0' || S[0] > u'2') && S != u":") {
            Acrescentar(AControl, S, QStringLiteral(":"));
        } else if (EhSeparadorHora(Key)) {
            Key = u':';
            if (!S.contains(u':')) {
                Acrescentar(AControl, S, QString());
            }
        }
        // Read again because the branches above may have changed the text; the checks below must
        // see the colon they added.
        S = AControl->Text();
        if (AControl->SelLength() == 0) {
            if (Key != u':' && ValidarMinutosDigitados(ntdMinutoPara2Horas, S, Key)) {
                if (S.size() == 2 && !S.contains(u':')) {
                    Acrescentar(AControl, S, QStringLiteral(":"));
                } else if (S.size() + 1 == 2 && !S.contains(u':')) {
                    // The digit completes the hour, so it is written here and the key becomes the
                    // colon: "1" with 2 gives "12:". Hours above 23 have been split off by the
                    // branches above.
                    Acrescentar(AControl, S, QString(Key));
                    Key = u':';
                }
            } else if (S.contains(u':')) {
                // A second colon, or a digit that the minutes cannot take, is dropped. "12:34"
                // with 5 ends here.
                Key = QChar();
            }
        }
        return;
    }
    const qsizetype P = S.indexOf(u':');
    if (P >= 0 && AControl->SelLength() == 0) {
        const QString Horas = S.left(P);
        // With the caret at the start the key goes before the hours, otherwise after them. For
        // "2:30", 1 at the start gives 12 and passes, while 5 after the 2 gives 25 and is refused.
        const QString H = AControl->SelStart() == 0 ? Key + Horas : Horas + Key;
        if (LerNumero(H, 24) > 23) {
            Key = QChar();
        }
    }
}

// Day, month and year parts of a date kind.
enum TParte { pDia, pMes, pAno };

// The number of year digits is the length of the third part of the short date format: 2 for
// dd/MM/yy, 4 for dd/MM/yyyy. The second split covers a format written with slashes while
// DateSeparator is another character; with fewer than three parts the answer is 4.
int DigitosAno() {
    const TFormatSettings& FS = rtl::FormatSettings();
    QStringList Partes = FS.ShortDateFormat.split(FS.DateSeparator);
    if (Partes.size() < 3) {
        Partes = FS.ShortDateFormat.split(u'/');
    }
    return Partes.size() >= 3 && !Partes[2].trimmed().isEmpty() ? static_cast<int>(Partes[2].trimmed().size()) : 4;
}

// Whether T can still become a date of the kind; AAutoSep: its last part is complete.
bool ValidarDataDigitada(TnTipoData ATipo, const QString& T, bool& AAutoSep) {
    AAutoSep = false;
    const QChar Sep = rtl::FormatSettings().DateSeparator;
    if (T == QString(Sep)) {
        return false;
    }
    TParte Partes[3] = {pDia, pMes, pAno};
    int NPartes = 3;
    if (ATipo == ntdDiaMes) {
        NPartes = 2;
    } else if (ATipo == ntdMesAno) {
        Partes[0] = pMes;
        Partes[1] = pAno;
        NPartes = 2;
    } else if (ATipo == ntdAno) {
        Partes[0] = pAno;
        NPartes = 1;
    }
    const bool TerminaSep = T.endsWith(Sep);
    QList<QStringView> Pecas = QStringView(T).split(Sep);
    // A closing separator leaves an empty last piece. It is removed so that "12/" counts as one
    // finished part and not as two running separators.
    if (TerminaSep) {
        Pecas.removeLast();
    }
    // Refuses more parts than the kind has, and also a separator after the last one: "12/05/" is
    // not valid for ntdDiaMes.
    if (Pecas.size() > NPartes || (TerminaSep && Pecas.size() == NPartes)) {
        return false;
    }
    for (qsizetype I = 0; I < Pecas.size(); ++I) {
        const QStringView Peca = Pecas[I];
        if (Peca.isEmpty()) {
            // Two separators running, or a piece after an empty one.
            return false;
        }
        const TParte Parte = Partes[I];
        const int Max = Parte == pAno ? DigitosAno() : 2;
        const int Valor = LerNumero(Peca, -1);
        const bool Ultima = I + 1 == Pecas.size();
        if (Ultima && Peca.size() > Max) {
            return false;
        }
        // A zero at the end may still grow: day "0" can become "05", and year "00" can become
        // "0099" where four digits fit. Day "00" or a zero closed by a separator falls through to
        // the range check and is refused.
        if (Ultima && Valor == 0 && !TerminaSep && (Peca.size() == 1 || Parte == pAno)) {
            continue;
        }
        // Each part is checked alone, so day 31 is accepted with month 02. Text that is not a
        // number arrives as -1 and fails the lower bound.
        const int Limite = Parte == pDia ? 31 : Parte == pMes ? 12 : 9999;
        if (Valor < 1 || Valor > Limite) {
            return false;
        }
    }
    if (!Pecas.isEmpty() && Pecas.size() < NPartes) {
        const TParte Parte = Partes[Pecas.size() - 1];
        const int Valor = LerNumero(Pecas.last(), -1);
        // A part is complete when no further digit could keep it in range: day 4 cannot become 40,
        // but day 3 may become 30 or 31; month 2 cannot become 20, but month 1 may become 10 to
        // 12. The last part of the kind never asks for a separator.
        AAutoSep = (Parte == pDia && Valor >= 4 && Valor <= 31) || (Parte == pMes && Valor >= 2 && Valor <= 12);
    }
    return true;
}

// Gives null for a null field and for one that does not implement ICampoDefinido, and the filters
// then leave the key alone.
TnFieldDefinicao* DefinicaoDe(TField* AField) {
    auto* Campo = dynamic_cast<ICampoDefinido*>(AField);
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

}  // namespace

// S must be the current text of the control: the caret is compared with its length and the new
// text is built from it. A null Key on return means that the key was refused.
void FiltrarTeclasData(InEditTexto* AControl, TField* AField, QChar& Key, QString& S) {
    TnFieldDefinicao* Def = DefinicaoDe(AField);
    if (AControl == nullptr || Def == nullptr || Key.isNull()) {
        return;
    }
    const QChar Sep = rtl::FormatSettings().DateSeparator;
    // A digit typed over a selected separator would join two parts of the date, so it is dropped.
    if (AControl->SelText() == QString(Sep) && Key >= u'0' && Key <= u'9') {
        Key = QChar();
        return;
    }
    if (!nUtil::CaracterPermitido(Key, AField->ValidChars()) || !CursorNoFim(AControl, S)) {
        return;
    }
    if (Key == u',' || Key == u'.') {
        Key = Sep;
    }
    if (Key == Sep && S.endsWith(Sep)) {
        Key = QChar();
        return;
    }
    const TnTipoData Tipo = Def->TipoData();
    bool AutoSep = false;
    QString T;
    if (!S.isEmpty()) {
        // Called only for AutoSep; the result is not needed. "4" with 5 turns the text into "4/"
        // and tests "4/5". If the key is itself the separator, the test fails on the doubled one
        // and the key is dropped, leaving "4/".
        ValidarDataDigitada(Tipo, S, AutoSep);
        if (!S.endsWith(Sep) && AutoSep) {
            Acrescentar(AControl, S, QString(Sep));
            T = S + Sep + Key;
        } else {
            T = S + Key;
        }
    } else {
        T = Key;
    }
    if (!ValidarDataDigitada(Tipo, T, AutoSep)) {
        if (T != QString(Sep)) {
            // Second try, with a separator before the new key: "35" is no day, but "3/5" is a
            // valid start. It also covers "03" followed by 1, where the day is too small for
            // AutoSep and "031" is too long.
            T.insert(T.size() - 1, Sep);
            if (ValidarDataDigitada(Tipo, T, AutoSep)) {
                // Uses the text of the control and not S, because a separator may have been added
                // above.
                Acrescentar(AControl, AControl->Text(), QString(Sep));
                return;
            }
        }
        Key = QChar();
    }
}

void FiltrarTeclasHoras(InEditTexto* AControl, TField* AField, QChar& Key) {
    // Control characters such as backspace and Enter have codes below 32 and pass unfiltered.
    if (AControl == nullptr || AField == nullptr || Key.unicode() < 32) {
        return;
    }
    TnFieldDefinicao* Def = DefinicaoDe(AField);
    if (Def == nullptr) {
        return;
    }
    const TFieldType Tipo = Def->TipoDadoOriginal();
    const bool Numerico = EhTipoInteiro(Tipo) || EhTipoDecimal(Tipo);
    const bool Multi = Def->LinkLookupMultiSelecao();
    // Multiple selection fields skip the hour and decimal rules, since their text is a list and
    // not one value.
    if (Numerico && !Multi && nUtil::CaracterPermitido(Key, AField->ValidChars())) {
        switch (Def->TipoData()) {
        case ntdMinutoParaHoras:
        case ntdMinutoParaHorasCent:
        case ntdSegundoParaHoras:
            DigitarHoras(AControl, Def->TipoData(), Key);
            break;
        case ntdMinutoPara2Horas:
            Digitar2Horas(AControl, Key);
            break;
        default:
            if (EhTipoDecimal(Tipo) && Key == u'.') {
                Key = u',';
            } else if (Key.unicode() == 176) {
                Key = QChar();
            }
            break;
        }
    }
    if (Key.isNull()) {
        return;
    }
    QString S = AControl->Text();
    if ((Numerico || EhTipoDataHora(Tipo) || EhTipoTexto(Tipo)) && Multi &&
        nUtil::CaracterPermitido(Key, AField->ValidChars()) &&
        (Def->NomesValores() == nullptr || Def->NomesValores()->Values(QStringLiteral("IGNORARPONTO")) != u"1")) {
        if (Key == u'.') {
            if (S.endsWith(u'.')) {
                Key = QChar();
            } else {
                // One point typed gives two: "1" becomes "1." here and the key, still pending,
                // makes it "1..". A further point finds the text ending in one and is dropped.
                Acrescentar(AControl, S, QStringLiteral("."));
            }
        } else if (Key == u';' && S.endsWith(u';')) {
            Key = QChar();
        }
    }
    if (!Key.isNull() && Tipo == ftDate && !Multi) {
        // Read again so that S matches the control, as FiltrarTeclasData requires.
        S = AControl->Text();
        FiltrarTeclasData(AControl, AField, Key, S);
    }
}

// Wraps the edit for the filter above; a control that is not a TEdit, or is null, keeps its key
// unchanged.
void FiltrarTeclasHoras(TWinControl* AControl, TField* AField, QChar& Key) {
    auto* Edit = dynamic_cast<TEdit*>(AControl);
    if (Edit == nullptr) {
        return;
    }
    TEditTecla Tecla(Edit);
    FiltrarTeclasHoras(&Tecla, AField, Key);
}

void FiltrarTeclasData(TWinControl* AControl, TField* AField, QChar& Key, QString& S) {
    auto* Edit = dynamic_cast<TEdit*>(AControl);
    if (Edit == nullptr) {
        return;
    }
    TEditTecla Tecla(Edit);
    FiltrarTeclasData(&Tecla, AField, Key, S);
}

}  // namespace nUtilFrame
