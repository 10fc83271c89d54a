// Menus: the item tree over Qt actions, checks and radio groups, actions, clicks and popups.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Menus.h"

namespace {

TMenuItem* NewItem(TComponent* Owner, const QString& Caption) {
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    return Item;
}

QStringList Texts(QWidget* Box) {
    QStringList Result;
    for (QAction* Action : Box->actions()) {
        Result << (Action->isSeparator() ? QStringLiteral("|") : Action->text());
    }
    return Result;
}

}  // namespace

TEST(MenuItems, TreeOperationsKeepTheQtMenuInStep) {
    TComponent Owner;
    TMainMenu Menu(&Owner);
    TMenuItem* Arquivo = NewItem(&Owner, "&Arquivo");
    Menu.Items()->Add(Arquivo);
    TMenuItem* Abrir = NewItem(&Owner, "&Abrir");
    TMenuItem* Sair = NewItem(&Owner, "Sai&r");
    Arquivo->Add(Abrir);
    Arquivo->Add(Sair);
    Arquivo->Insert(1, NewItem(&Owner, "-"));
    Sair->SetShortCut(scCtrl | 'Q');
    EXPECT_EQ(Texts(Menu.MenuBar()), QStringList{"&Arquivo"});
    ASSERT_NE(Arquivo->SubMenu(), nullptr);
    EXPECT_EQ(Texts(Arquivo->SubMenu()), (QStringList{"&Abrir", "|", "Sai&r\tCtrl+Q"}));
    EXPECT_TRUE(Arquivo->Items(1)->IsLine());
    EXPECT_EQ(Arquivo->Count(), 3);
    EXPECT_EQ(Sair->MenuIndex(), 2);
    EXPECT_EQ(Arquivo->IndexOf(Abrir), 0);
    EXPECT_EQ(Arquivo->Find("sair"), Sair);
    EXPECT_EQ(Arquivo->Find("&Abrir"), Abrir);
    EXPECT_EQ(Arquivo->Find("Fechar"), nullptr);
    EXPECT_EQ(Menu.Items()->Find("arquivo"), Arquivo);
    EXPECT_THROW(Arquivo->Add(Sair), EMenuError);
    EXPECT_THROW(Arquivo->Items(3), EMenuError);

    Arquivo->Delete(0);  // taken out, not freed
    EXPECT_EQ(Abrir->Parent(), nullptr);
    EXPECT_EQ(Texts(Arquivo->SubMenu()), (QStringList{"|", "Sai&r\tCtrl+Q"}));
    Arquivo->Insert(99, Abrir);
    EXPECT_EQ(Arquivo->Items(2), Abrir);
    delete Sair;
    EXPECT_EQ(Arquivo->Count(), 2);
    Arquivo->Clear();
    EXPECT_EQ(Arquivo->Count(), 0);
    EXPECT_TRUE(Arquivo->SubMenu()->actions().isEmpty());
    EXPECT_EQ(Owner.ComponentCount(), 2);  // the menu and Arquivo; the rest were freed
}

TEST(MenuItems, StateReachesTheQtAction) {
    TMenuItem Item;
    Item.SetCaption("&Negrito");
    Item.SetEnabled(false);
    Item.SetVisible(false);
    Item.SetDefault(true);
    Item.SetChecked(true);
    QAction* A = Item.QtAction();
    EXPECT_FALSE(A->isEnabled());
    EXPECT_FALSE(A->isVisible());
    EXPECT_TRUE(A->font().bold());
    EXPECT_TRUE(A->isCheckable());
    EXPECT_TRUE(A->isChecked());
    EXPECT_TRUE(A->shortcut().isEmpty());  // shortcuts are ours, never Qt's
    EXPECT_EQ(rtl::StripHotkey("A&&B &Cópia"), "A&B Cópia");
}

TEST(MenuItems, RadioItemsOfAGroupUncheckEachOther) {
    struct Case {
        const char* Name;
        int Check;                  // the item checked last
        std::vector<bool> Checked;  // the result: two radio items of group 1, one of group 2, a plain one
    };
    const Case Cases[] = {
        {"first of group 1", 0, {true, false, true, true}},
        {"second of group 1", 1, {false, true, true, true}},
        {"other group untouched", 2, {true, false, true, true}},
        {"plain item untouched", 3, {true, false, true, true}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMenuItem Root;
        const Byte Groups[] = {1, 1, 2, 1};
        std::vector<TMenuItem*> Items;
        for (int I = 0; I < 4; ++I) {
            auto* Item = new TMenuItem;
            Item->SetGroupIndex(Groups[I]);
            Item->SetRadioItem(I < 3);
            Root.Add(Item);
            Items.push_back(Item);
        }
        Items[0]->SetChecked(true);
        Items[2]->SetChecked(true);
        Items[3]->SetChecked(true);
        Items[static_cast<std::size_t>(C.Check)]->SetChecked(true);
        for (std::size_t I = 0; I < Items.size(); ++I) {
            EXPECT_EQ(Items[I]->Checked(), C.Checked[I]) << I;
            EXPECT_EQ(Items[I]->QtAction()->isChecked(), C.Checked[I]) << I;
        }
    }
}

TEST(MenuItems, TriggeringClicksOnlyWhenEnabledAndKeepsChecked) {
    TMenuItem Item;
    int Clicks = 0;
    Item.OnClick = TNotifyEvent([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Item);
        ++Clicks;
    });
    Item.SetChecked(true);
    Item.QtAction()->trigger();
    EXPECT_EQ(Clicks, 1);
    EXPECT_TRUE(Item.Checked());
    EXPECT_TRUE(Item.QtAction()->isChecked());  // no AutoCheck: Qt's toggle is undone
    Item.SetEnabled(false);
    Item.Click();
    EXPECT_EQ(Clicks, 1);
}

TEST(MenuItems, LinkedActionGivesStateAndRunsWithoutOnClick) {
    TActionList List;
    auto* Action = new TAction;
    Action->SetActionList(&List);
    Action->SetCaption("&Imprimir");
    Action->SetShortCut(scCtrl | 'P');
    Action->SetChecked(true);
    int Executed = 0;
    Action->OnExecute = TNotifyEvent([&](TObject*) { ++Executed; });
    TMenuItem Item;
    Item.SetAction(Action);
    EXPECT_EQ(Item.Action(), Action);
    EXPECT_EQ(Item.Caption(), "&Imprimir");
    EXPECT_EQ(Item.ShortCut(), scCtrl | 'P');
    EXPECT_TRUE(Item.Checked());
    EXPECT_EQ(Item.QtAction()->text(), "&Imprimir\tCtrl+P");
    Action->SetHint("Imprime o relatório");
    Action->SetVisible(false);
    EXPECT_EQ(Item.Hint(), "Imprime o relatório");
    EXPECT_FALSE(Item.Visible());
    Item.Click();
    EXPECT_EQ(Executed, 1);
    int Clicks = 0;
    Item.OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
    Item.Click();  // OnClick comes first, as on the platform
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Executed, 1);
    delete Action;
    EXPECT_EQ(Item.Action(), nullptr);
}

TEST(MenuShortCuts, SkipDisabledBranchesButHiddenItemsKeepTheirKeys) {
    TPopupMenu Menu;
    auto* Parent = new TMenuItem;
    Menu.Items()->Add(Parent);
    auto* Child = new TMenuItem;
    Child->SetShortCut(scCtrl | 'N');
    Parent->Add(Child);
    auto* Later = new TMenuItem;
    Later->SetShortCut(scCtrl | 'N');
    Menu.Items()->Add(Later);
    EXPECT_EQ(Menu.Items()->FindShortCut(scCtrl | 'N'), Child);
    Parent->SetEnabled(false);
    EXPECT_EQ(Menu.Items()->FindShortCut(scCtrl | 'N'), Later);
    // Hidden, it still takes its key (and runs once); disabled, it does not.
    int Cliques = 0;
    Later->OnClick = TNotifyEvent([&Cliques](TObject*) { ++Cliques; });
    Later->SetVisible(false);
    EXPECT_EQ(Menu.Items()->FindShortCut(scCtrl | 'N'), Later);
    EXPECT_TRUE(Menu.IsShortCut(scCtrl | 'N'));
    EXPECT_EQ(Cliques, 1);
    Later->SetEnabled(false);
    EXPECT_EQ(Menu.Items()->FindShortCut(scCtrl | 'N'), nullptr);
    EXPECT_FALSE(Menu.IsShortCut(scCtrl | 'N'));
    EXPECT_EQ(Cliques, 1);
    EXPECT_EQ(Menu.Items()->FindShortCut(scNone), nullptr);
}

TEST(MenuImages, ItemsTakeTheirIconFromTheMenusImages) {
    TImageList Images;
    TBitmap Picture;
    Picture.SetSize(16, 16);
    Images.Add(&Picture, nullptr);
    TPopupMenu Menu;
    auto* Item = new TMenuItem;
    Item->SetImageIndex(0);
    Menu.Items()->Add(Item);
    EXPECT_TRUE(Item->QtAction()->icon().isNull());
    Menu.SetImages(&Images);
    EXPECT_FALSE(Item->QtAction()->icon().isNull());
    Item->SetImageIndex(5);  // out of range: no icon
    EXPECT_TRUE(Item->QtAction()->icon().isNull());
}

TEST(PopupMenu, PopupFiresOnPopupAndReturnsAtOnce) {
    TPopupMenu Menu;
    Menu.Items()->Add(NewItem(nullptr, "&Copiar"));
    int Popups = 0;
    Menu.OnPopup = TNotifyEvent([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Menu);
        ++Popups;
    });
    EXPECT_TRUE(Menu.AutoPopup());
    Menu.Popup(40, 50);
    EXPECT_EQ(Popups, 1);
    EXPECT_TRUE(Menu.QtMenu()->isVisible());
    EXPECT_EQ(Texts(Menu.QtMenu()), QStringList{"&Copiar"});
    Menu.QtMenu()->hide();
}

TEST(MenuStreaming, ActionsAndItemsRoundTripUnderTheirParents) {
    TComponent Root;
    Root.SetName("dmAcoes");
    auto* List = new TActionList(&Root);
    List->SetName("Lista");
    auto* Salvar = new TAction(&Root);
    Salvar->SetName("Salvar");
    Salvar->SetActionList(List);
    Salvar->SetCaption("&Salvar");
    Salvar->SetShortCut(scCtrl | 'S');
    auto* Menu = new TMainMenu(&Root);
    Menu->SetName("Menu");
    auto* Arquivo = NewItem(&Root, "&Arquivo");
    Arquivo->SetName("Arquivo");
    Menu->Items()->Add(Arquivo);
    auto* Sair = NewItem(&Root, "Sai&r");
    Sair->SetName("Sair");
    Arquivo->Add(Sair);

    TBytesStream Out;
    rtl::WriteComponentText(Out, &Root);
    const QString Text = QString::fromUtf8(Out.Bytes()).replace("\r\n", "\n");
    EXPECT_TRUE(Text.contains("object Lista: TActionList\n    object Salvar: TAction\n"))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains("ShortCut = 16467")) << Text.toStdString();
    EXPECT_TRUE(
        Text.contains("object Arquivo: TMenuItem\n      Caption = '&Arquivo'\n      object Sair: TMenuItem"))
        << Text.toStdString();

    TComponent Copy;
    TBytesStream In(Out.Bytes());
    rtl::ReadComponentText(In, &Copy);
    auto* ReadList = dynamic_cast<TActionList*>(Copy.FindComponent("Lista"));
    auto* ReadMenu = dynamic_cast<TMainMenu*>(Copy.FindComponent("Menu"));
    ASSERT_NE(ReadList, nullptr);
    ASSERT_NE(ReadMenu, nullptr);
    ASSERT_EQ(ReadList->ActionCount(), 1);
    EXPECT_EQ(static_cast<TAction*>(ReadList->Actions(0))->ShortCut(), scCtrl | 'S');
    ASSERT_EQ(ReadMenu->Items()->Count(), 1);
    ASSERT_EQ(ReadMenu->Items()->Items(0)->Count(), 1);
    EXPECT_EQ(ReadMenu->Items()->Items(0)->Items(0)->Caption(), "Sai&r");
}
