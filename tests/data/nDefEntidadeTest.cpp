// Entity definitions and the additional definition of table data modules: what they stream, the
// values they inherit, the menu entries' rules and copies that stay independent.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDefAdic_U.h"
#include "data/datasets/nDefEntMenus_U.h"
#include "data/datasets/nDefEntidade_U.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "tests/support/TestUtil.h"

namespace {

// The text form of a component and what it owns, as raw bytes. The tests compare it byte for byte,
// so indentation, CRLF line ends and property order all count.
QByteArray Texto(TComponent* Componente) {
    TBytesStream Saida;
    rtl::WriteComponentText(Saida, Componente);
    return Saida.Bytes();
}

// The binary form of the same component. It is seldom compared directly: BinarioParaTexto turns it
// back into text, so that both forms can be checked against one expected listing.
QByteArray Binario(TComponent* Componente) {
    TBytesStream Saida;
    rtl::WriteComponent(Saida, Componente);
    return Saida.Bytes();
}

// Converts the stream itself and builds no component. A mismatch against Texto therefore points at
// the binary writer or the converter, not at the reading of properties.
QByteArray BinarioParaTexto(const QByteArray& Dados) {
    TBytesStream Entrada(Dados);
    TBytesStream Saida;
    rtl::ObjectBinaryToText(Entrada, Saida);
    return Saida.Bytes();
}

// A new root read from the text form, or from the binary form made of it.
std::unique_ptr<TComponent> Ler(const QByteArray& Txt, bool ComoBinario = false) {
    TBytesStream Entrada(Txt);
    if (!ComoBinario) {
        return std::unique_ptr<TComponent>(rtl::ReadComponentText(Entrada));
    }
    // There is no stored binary sample, so the text is converted first. The component is then read
    // from a second stream opened over the finished bytes, which starts at their beginning.
    TBytesStream Dados;
    rtl::ObjectTextToBinary(Entrada, Dados);
    TBytesStream Bin(Dados.Bytes());
    return std::unique_ptr<TComponent>(rtl::ReadComponent(Bin));
}

// Ends each line with CRLF, the last one included, as the text writer does: {"a", "end"} becomes
// "a\r\nend\r\n". Without the final pair no comparison with Texto could match.
QByteArray Linhas(std::initializer_list<const char*> Itens) {
    QByteArray R;
    for (const char* L : Itens) {
        R += L;
        R += "\r\n";
    }
    return R;
}

// The entity "Clientes" of package "pkgCad" with the module "dmCliente", all else default.
std::unique_ptr<TnDefEntidade> Clientes() {
    auto Ent = std::make_unique<TnDefEntidade>();
    Ent->SetName(QStringLiteral("Clientes"));
    Ent->SetCaption(QStringLiteral("Clientes"));
    Ent->SetPacote(QStringLiteral("pkgCad"));
    // The item gets nothing but a name. Its Caption and Pacote stay unset and are answered by the
    // entity, which several tests below depend on.
    Ent->DataModules()->Add()->SetName(QStringLiteral("dmCliente"));
    return Ent;
}

// An inherited value must not reach the stream as the item's own. Caption and Pacote are missing
// from the item's lines although their getters return text, while Atividade is written even at 0.
TEST(nDefEntidade, ADefaultItemWritesOnlyNameAndAtividadeInBothForms) {
    auto Ent = Clientes();
    const QByteArray Esperado =
        Linhas({"object Clientes: TnDefEntidade", "  Caption = 'Clientes'", "  Pacote = 'pkgCad'",
                "  DataModules = <", "    item", "      Name = 'dmCliente'", "      Atividade = 0",
                "    end>", "end"});
    EXPECT_EQ(Texto(Ent.get()), Esperado);
    // The binary form must carry exactly the same properties, so converting it has to give the
    // listing already expected of the text form.
    EXPECT_EQ(BinarioParaTexto(Binario(Ent.get())), Esperado);

    // Created by class name, from either form, and written back the same.
    for (const bool ComoBinario : {false, true}) {
        SCOPED_TRACE(ComoBinario ? "binary" : "text");
        const auto Lido = Ler(Esperado, ComoBinario);
        auto* Copia = dynamic_cast<TnDefEntidade*>(Lido.get());
        // An assertion, not an expectation, because the lines after it dereference the pointer.
        ASSERT_NE(Copia, nullptr);
        ASSERT_EQ(Copia->DataModules()->Count(), 1);
        const TnDefEntidadeItem* Item = Copia->DataModules()->Items(0);
        // The stream holds no Caption or Pacote for the item. These values can only come from the
        // entity that was read around it.
        EXPECT_EQ(Item->Caption(), "Clientes");
        EXPECT_EQ(Item->Pacote(), "pkgCad");
        EXPECT_TRUE(Item->MostrarHelp());
        EXPECT_EQ(Item->TipoForm(), ntfCadScrollBox);
        // Writing the copy again shows that reading did not turn the inherited values into own
        // ones; otherwise the item would gain Caption and Pacote lines.
        EXPECT_EQ(Texto(Copia), Esperado);
    }

    // With no modules and no texts set, nothing but the header and "end" is left. The empty
    // collection is omitted here, whereas TnDefAdic writes "Menus = <>".
    TnDefEntidade Vazia;
    Vazia.SetName(QStringLiteral("Vazia"));
    EXPECT_EQ(Texto(&Vazia), Linhas({"object Vazia: TnDefEntidade", "end"}));
}

// Every property away from its default survives both forms.
TEST(nDefEntidade, AFullItemRoundTripsInBothForms) {
    auto Ent = Clientes();
    TnDefEntidadeItem* Item = Ent->DataModules()->Items(0);
    // From here on each property gets a value that differs from its default or inherited one,
    // since a value equal to it could be left out of the stream and would then prove nothing.
    Item->SetAtributos(QStringLiteral("A=1"));
    Item->SetCaption(QStringLiteral("Cadastro de clientes"));
    Item->SetCadCons(QStringLiteral("Cad"));
    Item->Indexs()->Add(QStringLiteral("IxNome"), QStringLiteral("NOME;CODIGO"), {ixCaseInsensitive},
                        QStringLiteral("CODIGO"));
    Item->Help()->Add(QStringLiteral("Linha de ajuda"));
    Item->SetMostrarHelp(false);
    // The entry gets a Modulo but no Caption, so that the copy's entry has to fetch its caption
    // from the copied item.
    Item->Menus()->Add()->SetModulo(QStringLiteral("Cadastros"));
    Item->SetOrdem(QStringLiteral("NOME"));
    Item->SetOrdemCaption(QStringLiteral("Nome"));
    // Accented letters check that strings inside a list survive the encoding of both forms.
    Item->Relatorios()->Add(QStringLiteral("Relação de clientes"));
    Item->Acoes()->Add(QStringLiteral("acAtivar"));
    Item->SetTipoForm(ntfConGrid);
    Item->SetPodeAlterarChave(true);
    Item->SetMasterVerificaSelecao(QStringLiteral("EMPRESA"));
    Item->SetVerificaSelecao(QStringLiteral("FILIAL"));
    Item->SetAtividade(-12);
    // Differs from the entity's "pkgCad", so it becomes the item's own value and must appear on
    // the item's level of the stream.
    Item->SetPacote(QStringLiteral("pkgFin"));
    const QByteArray Txt = Texto(Ent.get());
    // The leading spaces and the line ends are part of the search, so a match also proves the
    // nesting: properties of the item at six, those of the index entry at ten.
    EXPECT_GE(Txt.indexOf("      Indexs = <\r\n        item\r\n          Name = 'IxNome'\r\n"), 0)
        << Txt.toStdString();
    EXPECT_GE(Txt.indexOf("      Help.Strings = (\r\n        'Linha de ajuda')\r\n"), 0) << Txt.toStdString();
    EXPECT_GE(Txt.indexOf("      Pacote = 'pkgFin'\r\n"), 0) << Txt.toStdString();

    for (const bool ComoBinario : {false, true}) {
        SCOPED_TRACE(ComoBinario ? "binary" : "text");
        const auto Lido = Ler(Txt, ComoBinario);
        auto* Copia = static_cast<TnDefEntidade*>(Lido.get());
        // Comparing the whole text covers every streamed property at once. The checks after it
        // read some values through the getters, in case reader and writer were to share the same
        // error.
        EXPECT_EQ(Texto(Copia), Txt);
        const TnDefEntidadeItem* C = Copia->DataModules()->Items(0);
        EXPECT_EQ(C->Indexs()->Items(0)->Options(), TIndexOptions{ixCaseInsensitive});
        EXPECT_EQ(C->Relatorios()->Strings(0), "Relação de clientes");
        EXPECT_EQ(C->Atividade(), -12);
        EXPECT_EQ(C->TipoForm(), ntfConGrid);
        // The caption was not stored for the entry. It is the item's own "Cadastro de clientes",
        // not the entity's "Clientes".
        EXPECT_EQ(C->Menus()->Items(0)->Caption(), "Cadastro de clientes");
    }
}

// Caption and Pacote of an item follow the entity's until the item holds a value of its own.
TEST(nDefEntidade, ItemCaptionAndPacoteInheritTheEntitysValue) {
    // One row per inherited property, with the calls that reach it on the entity and on the item,
    // so that the same sequence of steps runs for Caption and for Pacote.
    struct Valor {
        const char* Nome;
        std::function<void(TnDefEntidade&, const QString&)> SetEnt;
        std::function<QString(const TnDefEntidadeItem&)> Get;
        std::function<void(TnDefEntidadeItem&, const QString&)> Set;
    };
    const Valor Valores[] = {
        {"Caption", [](TnDefEntidade& E, const QString& V) { E.SetCaption(V); },
         [](const TnDefEntidadeItem& I) { return I.Caption(); },
         [](TnDefEntidadeItem& I, const QString& V) { I.SetCaption(V); }},
        {"Pacote", [](TnDefEntidade& E, const QString& V) { E.SetPacote(V); },
         [](const TnDefEntidadeItem& I) { return I.Pacote(); },
         [](TnDefEntidadeItem& I, const QString& V) { I.SetPacote(V); }},
    };
    for (const Valor& V : Valores) {
        SCOPED_TRACE(V.Nome);
        // Six spaces are the indentation of an item's property. The entity's own line has two, so
        // a search for this prefix cannot be satisfied by the entity's value.
        const QByteArray Linha = QByteArray("      ") + V.Nome + " = ";
        TnDefEntidade Ent;
        V.SetEnt(Ent, QStringLiteral("Antes"));
        TnDefEntidadeItem& Item = *Ent.DataModules()->Add();
        // Setting the item to what it already inherits must not give it a value of its own. Had
        // "Antes" been kept, the item would not turn to "Depois" below.
        V.Set(Item, QStringLiteral("Antes"));
        EXPECT_EQ(Texto(&Ent).indexOf(Linha), -1);
        V.SetEnt(Ent, QStringLiteral("Depois"));
        EXPECT_EQ(V.Get(Item), "Depois");

        // A different text is an own value: it stays when the entity changes to "Outro", and it is
        // now written.
        V.Set(Item, QStringLiteral("Próprio"));
        V.SetEnt(Ent, QStringLiteral("Outro"));
        EXPECT_EQ(V.Get(Item), "Próprio");
        // The text form writes a character outside ASCII as its code between quoted parts, so
        // "Próprio" appears as 'Pr'#243'prio'.
        EXPECT_GE(Texto(&Ent).indexOf(Linha + "'Pr'#243'prio'"), 0) << Texto(&Ent).toStdString();
        // Equal to the entity's again: the own value goes, and the item follows once more.
        V.Set(Item, QStringLiteral("Outro"));
        // The entity has to change once more. While both sides hold "Outro", an own value and an
        // inherited one cannot be told apart.
        V.SetEnt(Ent, QStringLiteral("Último"));
        EXPECT_EQ(V.Get(Item), "Último");
        EXPECT_EQ(Texto(&Ent).indexOf(Linha), -1);
    }
}

// The caption is looked up in steps: the entry's own, else the item's, which in turn falls back to
// the entity's. The test moves the value at each level and watches the entry.
TEST(nDefEntidade, EntityMenuCaptionComesFromTheItemAndThroughItFromTheEntity) {
    auto Ent = Clientes();
    TnDefEntidadeItem* Item = Ent->DataModules()->Items(0);
    nDefEntidade_U::TnDefEntMenuItem* Menu = Item->Menus()->Add();
    EXPECT_EQ(Menu->Caption(), "Clientes");
    Item->SetCaption(QStringLiteral("Clientes ativos"));
    EXPECT_EQ(Menu->Caption(), "Clientes ativos");
    Menu->SetCaption(QStringLiteral("Abrir clientes"));
    EXPECT_EQ(Menu->Caption(), "Abrir clientes");
    EXPECT_GE(Texto(Ent.get()).indexOf("          Caption = 'Abrir clientes'\r\n"), 0);
    // Writing the inherited value clears the entry's own.
    Menu->SetCaption(QStringLiteral("Clientes ativos"));
    // The item now equals the entity again and so drops its own caption too. With both levels
    // cleared, "Clientes" reaches the entry from the entity.
    Item->SetCaption(QStringLiteral("Clientes"));
    EXPECT_EQ(Menu->Caption(), "Clientes");
    // Ten spaces reach only down to the entry's level. The entity's Caption line, with two spaces,
    // remains in the text and does not match.
    EXPECT_EQ(Texto(Ent.get()).indexOf("          Caption"), -1);
}

// Two unrelated entry classes are compared: that of nDefEntMenus_U, which keeps a plain caption
// and names a wizard and a work area class, and that of nDefEntidade_U, which publishes neither
// class name.
TEST(nDefEntidade, MenuVariantsDifferInCaptionAndClassNames) {
    TnDefAdic Def;
    nDefEntMenus_U::TnDefEntMenuItem* Plano = Def.Menus()->Add();
    Plano->SetCaption(QStringLiteral("Clientes"));
    EXPECT_EQ(Plano->Caption(), "Clientes");
    Plano->SetClassWizard(QStringLiteral("TfrmWizCliente"));
    Plano->SetClassAreaTrabalho(QStringLiteral("TfrmAreaCliente"));
    EXPECT_GE(Texto(&Def).indexOf("      Caption = 'Clientes'\r\n"), 0);
    EXPECT_GE(Texto(&Def).indexOf(
                  "      ClassAreaTrabalho = 'TfrmAreaCliente'\r\n      ClassWizard = 'TfrmWizCliente'\r\n"),
              0);

    // Built without an owning item, since only the published properties of its entries are
    // examined here, not their captions.
    nDefEntidade_U::TnDefEntMenus Entidade(nullptr);
    TObject* DaEntidade = Entidade.Add();
    // Asks the type information rather than the C++ class, because published properties are what a
    // stream can carry.
    EXPECT_EQ(rtl::GetPropInfo(DaEntidade, QStringLiteral("ClassWizard")), nullptr);
    EXPECT_EQ(rtl::GetPropInfo(DaEntidade, QStringLiteral("ClassAreaTrabalho")), nullptr);
    // The same lookup succeeds on the other variant, so the null results above mean that the
    // property is absent, not that its name was mistyped.
    ASSERT_NE(rtl::GetPropInfo(Plano, QStringLiteral("ClassWizard")), nullptr);

    // Both collections are "TnDefEntMenus", made by their owners, never by class name.
    EXPECT_STREQ(Def.Menus()->ClassName(), "TnDefEntMenus");
    EXPECT_STREQ(Entidade.ClassName(), "TnDefEntMenus");
    // Two different classes share this name, so a lookup by name could not tell which was meant.
    // Neither is registered, and a stream that names one as a component must fail, as the test of
    // bad streams checks.
    EXPECT_EQ(GetClass(QStringLiteral("TnDefEntMenus")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TnDefEntidade")), TnDefEntidade::StaticClass());
    EXPECT_EQ(GetClass(QStringLiteral("TnDefAdic")), TnDefAdic::StaticClass());
}

TEST(nDefEntidade, MenuEntryDefaultsIndexAndShortcut) {
    TnDefAdic Def;
    nDefEntMenus_U::TnDefEntMenuItem* Padrao = Def.Menus()->Add();
    EXPECT_TRUE(Padrao->CriarMenu());
    EXPECT_FALSE(Padrao->CriarHTTP());
    EXPECT_TRUE(Padrao->ControlaDireito());
    // Index, ImageIndex and Separador are written even at their initial values. CriarMenu,
    // CriarHTTP and ControlaDireito are left out while they hold the defaults checked above.
    EXPECT_EQ(Texto(&Def), Linhas({"object DefAdic: TnDefAdic", "  Menus = <", "    item", "      Index = 0",
                                   "      ImageIndex = 0", "      Separador = False", "    end>", "end"}));

    nDefEntMenus_U::TnDefEntMenuItem* Atalho = Def.Menus()->Add();
    // This Index is a stored property of the entry, separate from its position in the collection,
    // whose accessor of the same name it hides.
    Atalho->SetIndex(7);
    Atalho->SetShortCutStr(QStringLiteral("Ctrl+F5"));
    // The shortcut is set as text and read as a number: the flag for Ctrl combined with the key
    // code of F5.
    EXPECT_EQ(Atalho->ShortCut(), scCtrl | VK_F5);
    Atalho->SetCriarHTTP(true);
    Atalho->SetControlaDireito(false);
    // Moved to the front: the position changes, the entry's Index stays.
    static_cast<TCollectionItem*>(Atalho)->SetIndex(0);
    EXPECT_EQ(static_cast<TCollectionItem*>(Atalho)->Index(), 0);
    EXPECT_EQ(Atalho->Index(), 7);

    const auto Lido = Ler(Texto(&Def), true);
    const auto* Copia = static_cast<TnDefAdic*>(Lido.get());
    ASSERT_EQ(Copia->Menus()->Count(), 2);
    // The stream follows the order of the collection, so the moved entry comes first with its
    // Index of 7, and the default entry follows with 0.
    const nDefEntMenus_U::TnDefEntMenuItem* Primeiro = Copia->Menus()->Items(0);
    EXPECT_EQ(Primeiro->Index(), 7);
    EXPECT_EQ(Primeiro->ShortCut(), scCtrl | VK_F5);
    EXPECT_EQ(Primeiro->ShortCutStr(), "Ctrl+F5");
    EXPECT_TRUE(Primeiro->CriarHTTP());
    EXPECT_FALSE(Primeiro->ControlaDireito());
    EXPECT_EQ(Copia->Menus()->Items(1)->Index(), 0);

    // "Nada" names no key. The shortcut becomes 0 instead of keeping Ctrl+F5, and a zero shortcut
    // is not written.
    Atalho->SetShortCutStr(QStringLiteral("Ctrl+Nada"));
    EXPECT_EQ(Atalho->ShortCut(), 0);
    EXPECT_EQ(Texto(&Def).indexOf("ShortCutStr"), -1);
}

// Assigned collections and lists are copies: freeing either side leaves the other whole.
TEST(nDefEntidade, AssignedCollectionsAndListsAreIndependentCopies) {
    // Declared outside the inner block, so that all objects made there are gone by the time the
    // count is taken.
    const testutil::TLiveObjects Vivos;
    {
        auto Origem = Clientes();
        TnDefEntidadeItem* Item = Origem->DataModules()->Items(0);
        Item->Menus()->Add()->SetCaption(QStringLiteral("Abrir"));
        Item->Indexs()->Add(QStringLiteral("IxCodigo"), QStringLiteral("CODIGO"));
        Item->Help()->Add(QStringLiteral("ajuda"));
        Item->Relatorios()->Add(QStringLiteral("relatorio"));
        Item->Acoes()->Add(QStringLiteral("acao"));

        auto Destino = std::make_unique<TnDefEntidade>();
        Destino->SetCaption(QStringLiteral("Clientes"));
        Destino->SetDataModules(Origem->DataModules());
        // An item in no collection. It tests each property's setter by itself, where Destino tests
        // the copying of a whole item with its nested lists.
        TnDefEntidadeItem Solto(nullptr);
        Solto.SetMenus(Item->Menus());
        Solto.SetIndexs(Item->Indexs());
        Solto.SetHelp(Item->Help());
        Solto.SetRelatorios(Item->Relatorios());
        Solto.SetAcoes(Item->Acoes());
        auto DefA = std::make_unique<TnDefAdic>();
        DefA->Menus()->Add()->SetCaption(QStringLiteral("Menu A"));
        auto DefB = std::make_unique<TnDefAdic>();
        DefB->SetMenus(DefA->Menus());

        // The sources are destroyed before anything is checked. A list or entry that was still
        // shared would now be gone from the copies as well.
        Origem.reset();
        DefA.reset();
        ASSERT_EQ(Destino->DataModules()->Count(), 1);
        const TnDefEntidadeItem* Copia = Destino->DataModules()->Items(0);
        EXPECT_EQ(Copia->Name(), "dmCliente");
        EXPECT_EQ(Copia->Menus()->Items(0)->Caption(), "Abrir");
        EXPECT_EQ(Copia->Indexs()->Items(0)->Fields(), "CODIGO");
        EXPECT_EQ(Copia->Acoes()->Strings(0), "acao");
        EXPECT_EQ(Solto.Menus()->Items(0)->Caption(), "Abrir");
        EXPECT_EQ(Solto.Indexs()->Items(0)->Name(), "IxCodigo");
        EXPECT_EQ(Solto.Help()->Strings(0), "ajuda");
        EXPECT_EQ(Solto.Relatorios()->Strings(0), "relatorio");
        EXPECT_EQ(Solto.Acoes()->Strings(0), "acao");
        ASSERT_EQ(DefB->Menus()->Count(), 1);
        EXPECT_EQ(DefB->Menus()->Items(0)->Caption(), "Menu A");
        // A copied entry must belong to the collection that received it. One still tied to DefA's
        // collection would refer to an object already freed.
        EXPECT_EQ(DefB->Menus()->Items(0)->Collection(), DefB->Menus());
    }
    // Zero means that each object made in the block was freed, copies included. An entry that had
    // lost its owner would show up here.
    EXPECT_EQ(Vivos.Alive(), 0);
}

// The constructor sets the name itself, which is why a second instance on the same owner cannot be
// built. Menus is written even when empty, as "Menus = <>".
TEST(nDefAdic, IsNamedDefAdicAndAlwaysWritesItsMenus) {
    TComponent DM;
    DM.SetName(QStringLiteral("DM"));
    // Owned by DM, which frees it; the test must not delete it.
    auto* Def = new TnDefAdic(&DM);
    EXPECT_EQ(Def->Name(), "DefAdic");
    EXPECT_EQ(Texto(&DM), Linhas({"object DM: TComponent", "  object DefAdic: TnDefAdic", "    Menus = <>",
                                  "  end", "end"}));
    Def->SetOrdem(QStringLiteral("CODIGO"));
    Def->SetPacote(QStringLiteral("pkgCad"));
    const QByteArray Txt = Texto(&DM);
    // Properties follow the order Ordem, Menus, Pacote on the stream, so the empty collection
    // stands between the two values set here.
    EXPECT_EQ(Txt, Linhas({"object DM: TComponent", "  object DefAdic: TnDefAdic", "    Ordem = 'CODIGO'",
                           "    Menus = <>", "    Pacote = 'pkgCad'", "  end", "end"}));
    EXPECT_EQ(BinarioParaTexto(Binario(&DM)), Txt);

    // Created by class name inside the module read.
    for (const bool ComoBinario : {false, true}) {
        TComponent Lido;
        TBytesStream Entrada(ComoBinario ? Binario(&DM) : Txt);
        // The root is given and keeps its own object, while the DefAdic inside the record has to
        // be created by the reader through its registered class name.
        ComoBinario ? rtl::ReadComponent(Entrada, &Lido) : rtl::ReadComponentText(Entrada, &Lido);
        auto* Copia = dynamic_cast<TnDefAdic*>(Lido.FindComponent(QStringLiteral("DefAdic")));
        ASSERT_NE(Copia, nullptr);
        EXPECT_EQ(Copia->Ordem(), "CODIGO");
        EXPECT_EQ(Copia->Menus()->Count(), 0);
        EXPECT_EQ(Texto(&Lido), Txt);
    }

    const testutil::TLiveObjects Vivos;
    try {
        // Nothing holds the result, because the constructor is expected to raise on the duplicate
        // name. The counts below check that the half-built object is released and that the owner
        // kept just the first one.
        new TnDefAdic(&DM);
        ADD_FAILURE() << "a second DefAdic on the owner";
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), "Já existe um componente com o nome DefAdic");
    }
    EXPECT_EQ(Vivos.Alive(), 0);
    EXPECT_EQ(DM.ComponentCount(), 1);
}

// Bad streams fail with the streaming layer's error and leave nothing behind.
// The table data module's own DefAdic: streamed inside the module's record, and a stored record of
// its own is read into the same object instead of failing on the duplicate name.
TEST(nDefAdic, TableModuleReadsAStoredDefAdicRecordIntoItsOwn) {
    // This module creates its DefAdic itself, so one exists before anything is read. That is the
    // difference from the plain TComponent at the end of this test.
    TnDMClientDataSet DM;
    DM.SetName(QStringLiteral("dmCliente"));
    TnDefAdic* const Def = DM.DefAdic();
    ASSERT_NE(Def, nullptr);
    EXPECT_EQ(DM.FindComponent(QStringLiteral("DefAdic")), Def);
    EXPECT_EQ(Def->Menus()->Count(), 0);
    // Taken before reading. If the record created a second object, the number would grow even if
    // DefAdic() still returned the old one.
    const int Componentes = DM.ComponentCount();

    const QByteArray Guardado = Linhas({"object dmCliente: TnDMClientDataSet", "  object DefAdic: TnDefAdic",
                                        "    Ordem = 'CODIGO'", "    Menus = <", "      item",
                                        "        Caption = 'Clientes'", "      end>", "  end", "end"});
    TBytesStream Entrada(Guardado);
    rtl::ReadComponentText(Entrada, &DM);
    EXPECT_EQ(DM.DefAdic(), Def);
    EXPECT_EQ(DM.ComponentCount(), Componentes);
    EXPECT_EQ(Def->Ordem(), "CODIGO");
    ASSERT_EQ(Def->Menus()->Count(), 1);
    EXPECT_EQ(Def->Menus()->Items(0)->Caption(), "Clientes");

    // Written back as the module's property, and read so into another module.
    const QByteArray Escrito = Texto(&DM);
    // The module writes its DefAdic as dotted property names, not as a nested object record. Both
    // layouts must stay readable: the record above and the property form read below.
    EXPECT_TRUE(Escrito.contains("  DefAdic.Ordem = 'CODIGO'")) << Escrito.toStdString();
    EXPECT_FALSE(Escrito.contains("object DefAdic")) << Escrito.toStdString();
    TnDMClientDataSet Outro;
    TBytesStream Propriedade(Linhas({"object dmCliente: TnDMClientDataSet", "  DefAdic.Ordem = 'NOME'",
                                     "  DefAdic.Menus = <", "    item", "      Caption = 'Pedidos'", "    end>",
                                     "end"}));
    rtl::ReadComponentText(Propriedade, &Outro);
    EXPECT_EQ(Outro.DefAdic()->Ordem(), "NOME");
    ASSERT_EQ(Outro.DefAdic()->Menus()->Count(), 1);
    EXPECT_EQ(Outro.DefAdic()->Menus()->Items(0)->Caption(), "Pedidos");

    // A plain component of that name is still a duplicate.
    TComponent Dono;
    // Dono is a plain TComponent and offers no object for the record to be read into. The reader
    // builds a second DefAdic and fails on the name that is already taken.
    new TnDefAdic(&Dono);
    TBytesStream Repetido(Linhas({"object Dono: TComponent", "  object DefAdic: TnDefAdic", "  end", "end"}));
    EXPECT_THROW(rtl::ReadComponentText(Repetido, &Dono), EComponentError);
}

// Each faulty stream is tried in two ways: into a new root, where no object may remain, and into
// an existing entity, whose written form must not change.
TEST(nDefEntidade, BadStreamsFailWithoutBuildingHalfway) {
    struct Caso {
        const char* Nome;
        QByteArray Txt;
        // Null accepts whatever text the EReadError carries; a value must match exactly.
        const char* Mensagem;
    };
    const Caso Casos[] = {
        {"collection by class name",
         Linhas({"object Clientes: TnDefEntidade", "  Caption = 'Novo'", "  object M: TnDefEntMenus", "  end",
                 "end"}),
         "Classe TnDefEntMenus não encontrada"},
        {"string for a number",
         Linhas({"object Clientes: TnDefEntidade", "  Caption = 'Novo'", "  DataModules = <", "    item",
                 "      Name = 'dmCliente'", "      Atividade = 'muitas'", "    end>", "end"}),
         nullptr},
        {"number for a list",
         Linhas({"object Clientes: TnDefEntidade", "  DataModules = <", "    item", "      Help = 1",
                 "    end>", "end"}),
         nullptr},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        for (const bool ComoBinario : {false, true}) {
            // A new counter for each pass, so that something left over from the text form is not
            // blamed on the binary one.
            const testutil::TLiveObjects Vivos;
            try {
                Ler(C.Txt, ComoBinario);
                ADD_FAILURE() << "read";
            } catch (const EReadError& E) {
                if (C.Mensagem != nullptr) {
                    EXPECT_EQ(E.Message(), QString::fromUtf8(C.Mensagem));
                }
            }
            EXPECT_EQ(Vivos.Alive(), 0);
        }
        // Read into a given entity: it keeps what it had.
        auto Ent = Clientes();
        // In the first two cases the stream gives Caption 'Novo' before the fault. A reader that
        // kept what it had already applied would leave 'Novo' here instead of "Clientes".
        const QByteArray Antes = Texto(Ent.get());
        TBytesStream Entrada(C.Txt);
        EXPECT_THROW(rtl::ReadComponentText(Entrada, Ent.get()), EReadError);
        EXPECT_EQ(Texto(Ent.get()), Antes);
    }
}

}  // namespace
