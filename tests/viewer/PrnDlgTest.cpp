// The print dialog: per-printer defaults in the registry, the range and copies checks, the
// printer status texts and the search for a printer that is ready.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "platform/classes/Registry.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPrnDlg.h"
#include "viewer/nrwScapes.h"

namespace {

// Goes through std::string so that EXPECT_EQ compares with plain literals by content and a failure
// prints readable text.
std::string Txt(const QString& S) {
    return S.toStdString();
}

// TMPDIR is read at each call. If it is unset the name is empty, and QDir then stands for the
// working directory.
QString TempPath(const QString& Name) {
    return QDir(QString::fromLocal8Bit(qgetenv("TMPDIR"))).filePath(Name);
}

// The error dialog of nShowException, expected with a text it starts with.
void EsperarErro(TScriptedInteraction& Script, const QString& Inicio) {
    // Inicio is captured by value because the callback runs only when the message opens, after
    // EsperarErro has returned.
    Script.ExpectModal().Do([Inicio](TModalWindow& W) {
        // The cast gives null for a window of another type. ASSERT_NE then leaves just this
        // lambda, before the null pointer is used and before the click.
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_TRUE(Form->GetMessage().startsWith(Inicio)) << Txt(Form->GetMessage());
        TLiveWindow(W).Click("button0");
    });
}

// Describes one installed printer. Raw picks the driver name as well as the flag, so the two
// agree. A Dpi of 0 is how the last test describes a printer that is not ready.
TPrinterInfo Fila(const QString& Name, bool Raw, Integer Dpi = 300) {
    TPrinterInfo I;
    I.Name = Name;
    I.Port = QStringLiteral("ipp://localhost/printers/fila");
    I.Driver = Raw ? QStringLiteral("Local Raw Printer") : QStringLiteral("HP LaserJet");
    I.Raw = Raw;
    I.XDpi = I.YDpi = Dpi;
    return I;
}

class PrnDlg : public ::testing::Test {
protected:
    // The order of AddFont fixes the indexes used by the tests: 0 is Arial 10, 1 is Times New
    // Roman 8 and 2 is Courier New 12. Printers and sets are in place before the dialog is built
    // and loaded.
    void SetUp() override {
        rtl::ResetPrinters();
        rtl::SetPrinterSource([] {
            return QList<TPrinterInfo>{Fila("Laser", false), Fila("Rede\\Matricial", true)};
        });
        rtl::AddFilePrinter("Arquivo Texto", TempPath("saida.prn"), pkText);
        Conjuntos.InitDefault();
        for (const auto& [Nome, Tamanho] :
             {std::pair{"Arial", 10}, {"Times New Roman", 8}, {"Courier New", 12}}) {
            TFont F;
            F.SetName(Nome);
            F.SetSize(Tamanho);
            Fontes.AddFont(&F);
        }
        Dlg = std::make_unique<TnrwPrinterSetup>();
        Dlg->LoadScapes(&Conjuntos);
    }
    // The stored defaults live under this key of the current user. Without the deletion, values
    // saved by one test would show up as defaults in the next.
    void TearDown() override {
        Dlg.reset();
        rtl::ResetPrinters();
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        Reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Trelmo"));
    }
    // The printer is selected first because LoadFromFonts works on the current printer and brings
    // in the defaults stored for it. A name that is not installed would give index -1.
    void Escolher(const QString& Impressora) {
        rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(Impressora));
        Dlg->LoadFromFonts(&Fontes);
    }
    QString Conversao(Integer I) const {
        const TFont* F = Dlg->FontMan().FontsConv(I);
        return F ? F->Name() + ":" + QString::number(F->Size()) : QStringLiteral("-");
    }

    // Declared before Dlg, so the sets and fonts are destroyed after it even if TearDown has not
    // released the dialog.
    TnrwScapesList Conjuntos;
    TnrwFontsMan Fontes;
    std::unique_ptr<TnrwPrinterSetup> Dlg;
};

}  // namespace

TEST(PrnDlgStatus, EachSingleFlagHasItsTextAndCombinationsNone) {
    // A waiting job outranks the flags: status 16 with one job gives the waiting text, not "Sem
    // papel". Without jobs only a single flag has a text, so 3, which is 1 and 2 together, gives
    // an empty one.
    const struct {
        Cardinal Status;
        Integer Jobs;
        const char* Text;
    } Cases[] = {
        {0, 0, "Pronta"},
        {1, 0, "Em pausa"},
        {16, 0, "Sem papel"},
        {1024, 0, "Imprimindo"},
        {131072, 0, "Toner baixo"},
        {4194304, 0, "Tampa aberta"},
        {16 | 8, 0, ""},
        {3, 0, ""},
        {0, 3, "Imprimindo: 3 documento(s) aguardando"},
        {16, 1, "Imprimindo: 1 documento(s) aguardando"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Txt(TnrwPrinterSetup::StatusText(C.Status, C.Jobs)), C.Text) << C.Status << "/" << C.Jobs;
    }
    // A backslash would start a new level in a registry path, so the printer's name is stored with
    // commas in place of backslashes.
    EXPECT_EQ(Txt(TnrwPrinterSetup::KeyName("\\\\servidor\\hp")), ",,servidor,hp");
}

TEST_F(PrnDlg, DefaultsComeBackPerPrinterWithNestedFontKeys) {
    Escolher("Laser");
    Dlg->cbConvertToOEM->SetChecked(true);
    Dlg->cbExcluiAcentos->SetChecked(true);
    Dlg->edtAltura->SetText("12");
    Dlg->edtLargura->SetText("100");
    // The types are set by position in the list and read back below as enum values: item 2 comes
    // back as nrwrAmbos, item 4 as nrwrAlterEsq.
    Dlg->cboxTipoLargura->SetItemIndex(2);
    Dlg->cboxTipoAltura->SetItemIndex(4);
    Dlg->cboxScapes->SetItemIndex(Dlg->cboxScapes->Items()->IndexOf("HP"));
    Dlg->FontMan().GetOrCopyToConv(0)->SetName("Liberation Sans");
    Dlg->FontMan().FontsConv(0)->SetSize(9);
    // Only the name is set here. The size comes from the report font that GetOrCopyToConv copies,
    // which is why Courier New 12 comes back as "Liberation Mono:12".
    Dlg->FontMan().GetOrCopyToConv(2)->SetName("Liberation Mono");
    Dlg->SaveDefs();

    // A fresh dialog on the same printer gets everything back.
    Dlg = std::make_unique<TnrwPrinterSetup>();
    Dlg->LoadScapes(&Conjuntos);
    Escolher("Laser");
    EXPECT_TRUE(Dlg->ConvertToOEM());
    EXPECT_FALSE(Dlg->IgnoreFontStyles());
    EXPECT_TRUE(Dlg->ExcluiAcentos());
    EXPECT_EQ(Dlg->ReduzirAltura(), 12);
    EXPECT_EQ(Dlg->ReduzirLargura(), 100);
    EXPECT_EQ(Dlg->ReduzirLarguraTipo(), nrwrAmbos);
    EXPECT_EQ(Dlg->ReduzirAlturaTipo(), nrwrAlterEsq);
    EXPECT_EQ(Txt(Dlg->cboxScapes->Text()), "HP");
    EXPECT_EQ(Txt(Conversao(0)), "Liberation Sans:9");
    EXPECT_EQ(Txt(Conversao(1)), "-");
    EXPECT_EQ(Txt(Conversao(2)), "Liberation Mono:12");

    // The chain of keys as stored: the third font's key lies below the first's.
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // Below the printer's own key a mapped font adds three levels: printer, font name and size.
    // Times New Roman has no mapping and adds none, so Courier New follows directly on Arial.
    EXPECT_TRUE(
        Reg.KeyExists("\\SOFTWARE\\Trelmo\\Printers\\Laser\\Laser\\Arial\\10\\Laser\\Courier New\\12"));

    // A mapping removed and saved stays removed.
    Dlg->FontMan().DeleteConv(0);
    Dlg->SaveDefs();
    Dlg = std::make_unique<TnrwPrinterSetup>();
    Dlg->LoadScapes(&Conjuntos);
    Escolher("Laser");
    EXPECT_EQ(Txt(Conversao(0)), "-");
    EXPECT_EQ(Txt(Conversao(2)), "Liberation Mono:12");
}

TEST_F(PrnDlg, PrintersWithoutStoredSetsGetTheirDefaults) {
    // No key at all: "Nenhum" and no mapping.
    Escolher("Laser");
    EXPECT_EQ(Txt(Dlg->cboxScapes->Text()), "Nenhum");
    EXPECT_EQ(Txt(Conversao(0) + Conversao(1) + Conversao(2)), "---");

    // A text printer whose key has no "Scapes": on "FILE:" the set "Arquivo", mappings only as stored.
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // Writing just ConvertToOEM makes the key exist without a "Scapes" value, which is a different
    // case from no key at all. The second name is in the comma form that KeyName produces for
    // "Rede\Matricial".
    for (const char* Chave : {"Arquivo Texto", "Rede,Matricial"}) {
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Trelmo\\Printers\\") + Chave, true));
        Reg.WriteInteger("ConvertToOEM", 1);
    }
    Escolher("Arquivo Texto");
    EXPECT_EQ(Txt(Dlg->cboxScapes->Text()), "Arquivo");
    EXPECT_TRUE(Dlg->ConvertToOEM());
    EXPECT_EQ(Txt(Conversao(0) + Conversao(1) + Conversao(2)), "---");

    // On another port "Epson", with report fonts mapped by size: 10 and 8, not 12.
    Escolher("Rede\\Matricial");
    EXPECT_EQ(Txt(Dlg->cboxScapes->Text()), "Epson");
    // The mapping changes the font's name and keeps the report font's size: Arial 10 becomes
    // "Normal (10cpp)" at 10, Times New Roman 8 becomes "Compactado (17cpp)" at 8.
    EXPECT_EQ(Txt(Conversao(0)), "Normal (10cpp):10");
    EXPECT_EQ(Txt(Conversao(1)), "Compactado (17cpp):8");
    EXPECT_EQ(Txt(Conversao(2)), "-");
}

TEST_F(PrnDlg, StoredValuesThatAreNotUsableKeepTheDialogsSettings) {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\Trelmo\\Printers\\Laser", true));
    // Three kinds of bad value: a text where a number belongs, a number that is no valid type, and
    // the name of a set that is not in the list. Loading must get past them without an exception
    // and leave the dialog's own settings.
    Reg.WriteString("ReduzirAltura", "muito");
    Reg.WriteInteger("ReduzirLarguraTipo", 99);
    Reg.WriteString("Scapes", "Conjunto que sumiu");
    Escolher("Laser");
    EXPECT_EQ(Dlg->ReduzirAltura(), 0);
    EXPECT_EQ(Dlg->ReduzirLarguraTipo(), nrwrDireita);
    EXPECT_EQ(Dlg->ScapesIndex(), 0);
}

TEST_F(PrnDlg, RangeAndCopiesAreCheckedWhenOkCloses) {
    Escolher("Laser");
    Dlg->SetMinPage(1);
    Dlg->SetMaxPage(5);
    Dlg->SetFromPage(1);
    Dlg->SetToPage(5);
    // A case breaks one rule at a time. "4" to "2" lies within 1 to 5 and fails only on order, "1"
    // to "7" only on the upper limit, and "x" shows that a text that is no number gets the same
    // message as a number out of range.
    const struct {
        const char* De;
        const char* Ate;
        Integer Copias;
        const char* Mensagem;
    } Cases[] = {
        {"1", "5", 0, "O valor 'Cópias' não pode ser deixado em branco e deve ser positivo."},
        {"4", "2", 1, "O valor 'De' não pode ser maior que o valor 'Até'."},
        {"1", "7", 1,
         "Este valor não está contido no intervalo de páginas.\r\nDigite um número entre 1 e 5."},
        {"x", "3", 1,
         "Este valor não está contido no intervalo de páginas.\r\nDigite um número entre 1 e 5."},
    };
    for (const auto& C : Cases) {
        TScriptedInteraction Script;
        {
            rtl::TInteractionGuard Guard{Script};
            // Both windows are queued before ShowModal, in the order they open: the dialog, then
            // the error message. The message opens during the click on OK, so its callback runs
            // inside this one.
            Script.ExpectModal("nrwPrinterSetup").Do([&](TModalWindow& W) {
                TLiveWindow Live(W);
                Dlg->EditFromPage->SetText(C.De);
                Dlg->EditToPage->SetText(C.Ate);
                Dlg->SetCopies(C.Copias);
                Live.Click("OK");
                // A failed check must leave the dialog open. Cancelar then ends it, which gives
                // the mrCancel expected from ShowModal.
                EXPECT_TRUE(Dlg->Visible()) << C.Mensagem;
                Live.Click("Cancelar");
            });
            EsperarErro(Script, QString::fromUtf8(C.Mensagem));
            EXPECT_EQ(Dlg->ShowModal(), mrCancel);
        }
        EXPECT_EQ(Txt(Script.Verify()), "") << C.Mensagem;
    }
    EXPECT_EQ(Dlg->PrintRange(), prPageNums);

    // Within the range it closes.
    TScriptedInteraction Script;
    {
        rtl::TInteractionGuard Guard{Script};
        // No error message is queued this time, so the click on OK has to close the dialog
        // directly.
        Script.ExpectModal("nrwPrinterSetup").Do([&](TModalWindow& W) {
            Dlg->SetFromPage(2);
            Dlg->SetToPage(4);
            Dlg->SetCopies(3);
            TLiveWindow(W).Click("OK");
        });
        EXPECT_EQ(Dlg->ShowModal(), mrOk);
    }
    EXPECT_EQ(Txt(Script.Verify()), "");
    EXPECT_EQ(Dlg->FromPage(), 2);
    EXPECT_EQ(Dlg->ToPage(), 4);
    EXPECT_EQ(Dlg->Copies(), 3);
}

TEST_F(PrnDlg, ControlsFollowThePageCountTheSetAndTheSizeTyped) {
    Escolher("Laser");
    // With a first and last page of 1 there is no range to choose, so the page fields, Paginas and
    // Selecao are disabled.
    Dlg->SetMinPage(1);
    Dlg->SetMaxPage(1);
    for (TControl* C :
         std::initializer_list<TControl*>{Dlg->EditFromPage, Dlg->EditToPage, Dlg->Paginas, Dlg->Selecao}) {
        EXPECT_FALSE(C->Enabled()) << Txt(C->Name());
    }
    Dlg->SetMaxPage(3);
    EXPECT_TRUE(Dlg->Paginas->Enabled());
    // More pages enable the controls but fill in no end page: it still reads 0.
    EXPECT_EQ(Dlg->ToPage(), 0);

    Dlg->cboxScapes->SetItemIndex(2);
    // The handler is called directly, so the test does not depend on SetItemIndex raising the
    // change event.
    Dlg->cboxScapesChange(Dlg->cboxScapes);
    EXPECT_FALSE(Dlg->edtAltura->Enabled());
    EXPECT_FALSE(Dlg->cboxTipoLargura->Enabled());
    Dlg->cboxScapes->SetItemIndex(0);
    Dlg->cboxScapesChange(Dlg->cboxScapes);
    EXPECT_TRUE(Dlg->edtAltura->Enabled());
    EXPECT_TRUE(Dlg->cboxTipoLargura->Enabled());

    // A printer font chosen, a size typed, a text that is no size.
    Dlg->lboxFont->SetItemIndex(0);
    Dlg->lboxFontClick(Dlg->lboxFont);
    const Integer Mono = Dlg->cboxFont->Items()->IndexOf("Liberation Mono");
    // Rules out -1 for a missing font and also entry 0, which further down removes the mapping
    // instead of choosing a font.
    ASSERT_GT(Mono, 0);
    Dlg->cboxFont->SetItemIndex(Mono);
    Dlg->cboxFontChange(Dlg->cboxFont);
    EXPECT_TRUE(Dlg->edtSize->Enabled());
    // No handler is called here: the change of text alone has to update the mapping. The "x" that
    // follows is no size and leaves the 14 in place.
    Dlg->edtSize->SetText("14");
    EXPECT_EQ(Txt(Conversao(0)), "Liberation Mono:14");
    Dlg->edtSize->SetText("x");
    EXPECT_EQ(Txt(Conversao(0)), "Liberation Mono:14");
    Dlg->cboxFont->SetItemIndex(0);
    Dlg->cboxFontChange(Dlg->cboxFont);
    EXPECT_EQ(Txt(Conversao(0)), "-");
    EXPECT_FALSE(Dlg->edtSize->Enabled());
}

TEST_F(PrnDlg, PrintersThatAreNotReadyAreReportedAndTheNextTried) {
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{Fila("Quebrada", false, 0), Fila("Boa", false)}; });
    // Starts on the printer that is not ready, so that loading has to report it and move on to
    // "Boa".
    rtl::Printer().SetPrinterIndex(0);
    TScriptedInteraction Script;
    {
        rtl::TInteractionGuard Guard{Script};
        EsperarErro(Script,
                    "A impressora não está pronta.\r\nConfira os dados na janela de impressão!\r\n\r\n");
        Dlg->LoadFromFonts(&Fontes);
    }
    EXPECT_EQ(Txt(Script.Verify()), "");
    EXPECT_EQ(Txt(rtl::Printer().DeviceName()), "Boa");
    EXPECT_EQ(Dlg->lboxFont->Items()->Count(), 3);
    EXPECT_EQ(Txt(Dlg->lboxFont->Items()->Strings(1)), "Times New Roman : 8");

    // With both printers unready just two messages are expected: one for the current printer, then
    // the one saying that none is ready. The second printer gets no message of its own.
    rtl::SetPrinterSource([] {
        return QList<TPrinterInfo>{Fila("Quebrada", false, 0), Fila("Outra", false, 0)};
    });
    rtl::Printer().SetPrinterIndex(0);
    TScriptedInteraction Todas;
    {
        rtl::TInteractionGuard Guard{Todas};
        EsperarErro(Todas, "A impressora não está pronta.");
        EsperarErro(Todas,
                    "Nenhuma impressora está pronta.\r\nVerifique as impressoras instaladas no sistema!");
        Dlg->LoadFromFonts(&Fontes);
    }
    EXPECT_EQ(Txt(Todas.Verify()), "");

    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    // Caught by hand rather than with EXPECT_THROW because the message is checked too. ADD_FAILURE
    // is reached only if nothing was thrown.
    try {
        Dlg->AtualizarComboBox();
        ADD_FAILURE() << "no printer accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(Txt(E.Message()),
                  "Nenhuma impressora encontrada. Para seguir com a impressão instale uma impressora.");
    }
}
