// Grid settings: their starting values, what a stream holds, copying, and the rules that keep
// field links on child bands only (messages through a scripted interaction).
#include <gtest/gtest.h>

#include <functional>

#include "core/nGridSettings_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/MemTable.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Runs the action and returns what it raised as one string, "Class: message", so a single
// comparison checks both the exception class and its text.
template <class F>
QString Raised(F&& Action) {
    return testutil::RaisedClassAndMessage(std::forward<F>(Action));
}

// Writes the component in text form and returns the bytes. The streaming test searches them for
// property lines and then reads them back into a second object.
QByteArray Gravar(TComponent* C) {
    TBytesStream Saida;
    rtl::WriteComponentText(Saida, C);
    return Saida.Bytes();
}

TEST(nGridSettings, StartsWithTheDefaultOptionsAndDataSettings) {
    TnGridSettings G;
    // Compares the default set as one bit mask, so adding or dropping a single default option
    // fails here.
    EXPECT_EQ(G.GridOptions().Bits(), 54783U);
    EXPECT_EQ(G.GridSelectionMode(), gsmNone);
    EXPECT_TRUE(G.GridReadOnlyFields().isEmpty());
    TnDataSettings* D = G.DataSettings();
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->Name(), "DataSettings");
    EXPECT_EQ(D->Owner(), &G);
    // Being an owned subcomponent goes with the "DataSettings." prefix its properties carry in the
    // streamed text of the next test.
    EXPECT_TRUE(D->IsSubComponent());
    EXPECT_FALSE(D->UsarDataset());
    EXPECT_EQ(D->DatasetAssociado(), nullptr);
    EXPECT_EQ(D->DataSend(), dsUpdated);
    EXPECT_EQ(D->DataReturn(), drAll);
    EXPECT_EQ(D->ActionName(), "ActSalvarProcesso");
    EXPECT_TRUE(D->PermiteCache());
}

// DataSend, ActionName and OutsideGrid are written even at their starting values, while the
// properties in the second list stay out of the stream until they change. The second half alters
// bands and options, then checks the round trip.
TEST(nGridSettings, StreamsDataSendActionNameDetailAndBandsOnlyWhenThere) {
    TnGridSettings G;
    G.SetName(QStringLiteral("GS"));
    QByteArray Texto = Gravar(&G);
    for (const char* Linha : {"DataSettings.DataSend = dsUpdated", "DataSettings.ActionName = 'ActSalvarProcesso'",
                              "GridDetail.OutsideGrid = False"}) {
        EXPECT_TRUE(Texto.contains(Linha)) << Linha << "\n" << Texto.toStdString();
    }
    for (const char* Ausente : {"GridOptions", "GridBands", "DataReturn", "PermiteCache", "UsarDataset"}) {
        EXPECT_FALSE(Texto.contains(Ausente)) << Ausente << "\n" << Texto.toStdString();
    }

    TnGridBandsItem* Total = G.GridBands()->Add(QStringLiteral("Total"));
    Total->SetCaption(QStringLiteral("Totais"));
    TnGridBandsItem* Valor = Total->ChildBands()->Add(QStringLiteral("Valor"));
    Valor->SetField(QStringLiteral("VALOR"));
    // Replaces the whole default set with a single option, which is what makes GridOptions appear
    // in the text this time.
    G.SetGridOptions(nTipos::TGridOptions{nTipos::goZebrar});
    G.GridSummaries()->SetSumFields(QStringLiteral("VALOR"));
    Texto = Gravar(&G);
    EXPECT_TRUE(Texto.contains("GridBands = <")) << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("GridOptions = [goZebrar]")) << Texto.toStdString();

    TnGridSettings Lido;
    TBytesStream Entrada(Texto);
    rtl::ReadComponentText(Entrada, &Lido);
    // Stops the test here if the bands were not read, because Items(0) is dereferenced below.
    ASSERT_EQ(Lido.GridBands()->Count(), 1);
    TnGridBandsItem* B = Lido.GridBands()->Items(0);
    EXPECT_EQ(B->Name(), "Total");
    EXPECT_EQ(B->Caption(), "Totais");
    ASSERT_EQ(B->ChildBands()->Count(), 1);
    EXPECT_EQ(B->ChildBands()->Items(0)->Field(), "VALOR");
    // The parent link must point at the band just read into Lido, not at the one still living in
    // G.
    EXPECT_EQ(B->ChildBands()->Items(0)->BandaPai(), B);
    EXPECT_EQ(Lido.GridSummaries()->SumFields(), "VALOR");
    EXPECT_EQ(Lido.GridOptions(), nTipos::TGridOptions{nTipos::goZebrar});
    EXPECT_EQ(Lido.DataSettings()->DataSend(), dsUpdated);
}

TEST(nGridSettings, CopyingTakesTheBandsAndKeepsTheTargetsDataSettings) {
    TnGridSettings Origem;
    Origem.SetGridReadOnlyFields(QStringLiteral("NOME"));
    Origem.SetGridSelectionMode(gsmMultiple);
    Origem.GridDetail()->SetMasterKeyFields(QStringLiteral("ID"));
    Origem.GridBands()->Add(QStringLiteral("A"))->ChildBands()->Add(QStringLiteral("A1"));
    Origem.DataSettings()->SetActionName(QStringLiteral("ActOutra"));
    TnGridSettings Destino;
    // Gives the target a value other than the initial dsUpdated, so the check after Assign can
    // tell a kept value from a reset one. The source's "ActOutra" must not arrive either.
    Destino.DataSettings()->SetDataSend(dsAll);
    Destino.Assign(&Origem);
    EXPECT_EQ(Destino.GridReadOnlyFields(), "NOME");
    EXPECT_EQ(Destino.GridSelectionMode(), gsmMultiple);
    EXPECT_EQ(Destino.GridDetail()->MasterKeyFields(), "ID");
    ASSERT_EQ(Destino.GridBands()->Count(), 1);
    EXPECT_EQ(Destino.GridBands()->Items(0)->ChildBands()->Items(0)->Name(), "A1");
    EXPECT_EQ(Destino.DataSettings()->ActionName(), "ActSalvarProcesso");
    EXPECT_EQ(Destino.DataSettings()->DataSend(), dsAll);

    // Data settings copy everything but PermiteCache, and only from their own class.
    TnDataSettings A;
    A.SetUsarDataset(true);
    A.SetDataReturn(drNone);
    // B starts with PermiteCache true, so a false here shows whether Assign carried it over.
    A.SetPermiteCache(false);
    TnDataSettings B;
    B.Assign(&A);
    EXPECT_TRUE(B.UsarDataset());
    EXPECT_EQ(B.DataReturn(), drNone);
    EXPECT_TRUE(B.PermiteCache());
    // Assigning from another class raises a conversion error that names the source class first and
    // the target class second.
    EXPECT_EQ(Raised([&] { B.Assign(&Origem); }), "EConvertError: Não é possível atribuir TnGridSettings a TnDataSettings");

    // A band copies name, field and children; caption and alignment stay.
    TnGridBands Bandas(nullptr);
    TnGridBandsItem* Fonte = Bandas.Add(QStringLiteral("F"));
    Fonte->SetCaption(QStringLiteral("Fonte"));
    Fonte->SetAlignment(taCenter);
    Fonte->ChildBands()->Add(QStringLiteral("F1"));
    TnGridBandsItem* Alvo = Bandas.Add(QStringLiteral("G"));
    Alvo->SetCaption(QStringLiteral("Alvo"));
    // Both bands sit in the same collection, so after this call two of them are named "F"; a
    // duplicate name is accepted. The source's taCenter must not reach Alvo, which stays at
    // taLeftJustify.
    Alvo->Assign(Fonte);
    EXPECT_EQ(Alvo->Name(), "F");
    EXPECT_EQ(Alvo->Caption(), "Alvo");
    EXPECT_EQ(Alvo->Alignment(), taLeftJustify);
    EXPECT_EQ(Alvo->ChildBands()->Count(), 1);
}

TEST(nGridSettings, AssociatedDatasetIsForgottenWhenItGoes) {
    TnGridSettings G;
    auto D = std::make_unique<TkbmMemTable>();
    G.DataSettings()->SetDatasetAssociado(D.get());
    // Destroys the dataset while the link to it is still set. The settings must drop their pointer
    // by themselves, or the getter would return a dangling one.
    D.reset();
    EXPECT_EQ(G.DataSettings()->DatasetAssociado(), nullptr);
}

TEST(nGridBands, FieldLinksOnlyOnChildBandsWithoutChildren) {
    // Declared before the guard so that it outlives it: locals are destroyed in reverse order. An
    // expected message has to be scripted before the call that shows it, and Verify returns an
    // empty string once the script has been met.
    TScriptedInteraction Roteiro;
    rtl::TInteractionGuard Guarda(Roteiro);
    TnGridBands Bandas(nullptr);
    TnGridBandsItem* Topo = Bandas.Add(QStringLiteral("Topo"));

    Roteiro.ExpectMessage(QStringLiteral("Só é permitido configurar Field em ChildBands!"));
    // The user sees the message first, then EAbort stops the assignment, so Field is still empty
    // afterwards.
    EXPECT_EQ(Raised([&] { Topo->SetField(QStringLiteral("VALOR")); }), "EAbort: Operação abortada");
    EXPECT_EQ(Topo->Field(), "");

    TnGridBandsItem* Total = Topo->ChildBands()->Add(QString());
    EXPECT_EQ(Total->Name(), "");
    // With an empty name, the display name falls back to the class name.
    EXPECT_EQ(Total->DisplayName(), "TnGridBandsItem");
    // Field is stored trimmed, but a band without a name also takes the text as its name, and that
    // copy keeps the spaces: "  Valor " gives Field "Valor" and Name "  Valor ".
    Total->SetField(QStringLiteral("  Valor "));
    EXPECT_EQ(Total->Field(), "Valor");
    EXPECT_EQ(Total->Name(), "  Valor ");
    // The message expected below quotes the band as "Total", so the name must be set before the
    // child is added.
    Total->SetName(QStringLiteral("Total"));

    // A child under a bound band unbinds it and says so.
    Roteiro.ExpectMessage(QStringLiteral(
        "Bandas com bandas filhas não podem tem vínculo com Field!\r\nDevido a isso foi removido no nível superior "
        "o vínculo entre Field \"Valor\" e banda \"Total\"! "));
    TnGridBandsItem* Filha = Total->ChildBands()->Add(QStringLiteral("Filha"));
    EXPECT_EQ(Total->Field(), "");
    EXPECT_EQ(Filha->BandaPai(), Total);

    Roteiro.ExpectMessage(QStringLiteral("Esta operação não é permitida a banda possui ChildBand!"));
    EXPECT_EQ(Raised([&] { Total->SetField(QStringLiteral("X")); }), "EAbort: Operação abortada");
    // Blank text trims to an empty field, which is allowed even on a band with children: no
    // message is scripted for this call and nothing is raised.
    Total->SetField(QStringLiteral("   "));
    EXPECT_EQ(Total->Field(), "");
    EXPECT_EQ(Roteiro.Verify(), "");

    // A band made without a name is named after its class and index.
    auto* Solta = static_cast<TnGridBandsItem*>(Bandas.TCollection::Add());
    // The number is the index in the collection: Topo holds 0, so this band gets 1.
    EXPECT_EQ(Solta->Name(), "TnGridBandsItem1");
    auto* Movida = new TnGridBandsItem(nullptr);
    // Joining a collection gives a free-standing band both its name and its parent. Total already
    // has index 0 under Topo, hence the 1 again.
    Movida->SetCollection(Topo->ChildBands());
    EXPECT_EQ(Movida->Name(), "TnGridBandsItem1");
    EXPECT_EQ(Movida->BandaPai(), Topo);
}

TEST(nGridBands, FindItemNameIgnoresCaseTakesTheLastAndStaysAtItsLevel) {
    TnGridBands Bandas(nullptr);
    Bandas.Add(QStringLiteral("Total"));
    TnGridBandsItem* Segunda = Bandas.Add(QStringLiteral("TOTAL"));
    Segunda->ChildBands()->Add(QStringLiteral("Filha"));
    // Both top-level names match "total" when case is ignored, and the later one wins. "Filha"
    // exists one level down, so the search below returns null.
    EXPECT_EQ(Bandas.FindItemName(QStringLiteral("total")), Segunda);
    EXPECT_EQ(Bandas.FindItemName(QStringLiteral("Filha")), nullptr);
    int Vezes = 0;
    // Adds 1 for the right sender and 100 for a wrong one, so a total of exactly 1 proves one call
    // with Bandas as sender; two calls would give 2.
    Bandas.OnAtualizarBandasGrid = [&](TObject* Sender) { Vezes += Sender == &Bandas ? 1 : 100; };
    Bandas.AtualizarBandasGrid();
    EXPECT_EQ(Vezes, 1);
}

}  // namespace
