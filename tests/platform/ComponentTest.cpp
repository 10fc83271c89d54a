// TPersistent, TComponent ownership, names and free notifications, and collections.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/classes/Component.h"

namespace {

// Logs the notifications it hears and its own destruction; Ref is a reference that must be
// cleared when its target goes.
class TCpLogged : public TComponent {
    TARNEX_CLASS(TCpLogged, TComponent)
public:
    explicit TCpLogged(TComponent* AOwner = nullptr, const QString& AName = QString(),
                       QStringList* ALog = nullptr)
        : TComponent(AOwner), Log(ALog) {
        SetName(AName);
    }
    ~TCpLogged() override {
        if (Log != nullptr) {
            *Log << QStringLiteral("free %1%2")
                        .arg(Name(), ComponentState().Contains(csDestroying) ? "*" : "");
        }
    }

    void SetRef(TCpLogged* Value) {
        if (Ref != nullptr) {
            Ref->RemoveFreeNotification(this);
        }
        Ref = Value;
        if (Value != nullptr) {
            Value->FreeNotification(this);
        }
    }

    QStringList* Log;
    TCpLogged* Ref = nullptr;
    int LoadedCalls = 0;

    void Loaded() override {
        inherited::Loaded();
        ++LoadedCalls;
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        inherited::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Ref) {
            Ref = nullptr;
        }
        if (Log != nullptr) {
            *Log << QStringLiteral("%1 hears %2 %3")
                        .arg(Name(), Operation == opInsert ? "insert" : "remove", AComponent->Name());
        }
    }
};

TARNEX_IMPLEMENT_CLASS(TCpLogged) {}

class TCpSize : public TPersistent {
    TARNEX_CLASS(TCpSize, TPersistent)
public:
    int W = 0, H = 0;
};

TARNEX_IMPLEMENT_CLASS(TCpSize) {}

// Takes another TCpPoint; writes itself into a TCpSize through AssignTo.
class TCpPoint : public TPersistent {
    TARNEX_CLASS(TCpPoint, TPersistent)
public:
    int X = 0, Y = 0;
    void Assign(TPersistent* Source) override {
        if (auto* P = dynamic_cast<TCpPoint*>(Source)) {
            X = P->X;
            Y = P->Y;
            return;
        }
        inherited::Assign(Source);
    }

protected:
    void AssignTo(TPersistent* Dest) override {
        if (auto* S = dynamic_cast<TCpSize*>(Dest)) {
            S->W = X;
            S->H = Y;
            return;
        }
        inherited::AssignTo(Dest);
    }
};

TARNEX_IMPLEMENT_CLASS(TCpPoint) {}

class TCpColumn : public TCollectionItem {
    TARNEX_CLASS(TCpColumn, TCollectionItem)
public:
    explicit TCpColumn(TCollection* Collection) : TCollectionItem(Collection) {}
    QString Title;
    QString DisplayName() const override { return Title.isEmpty() ? inherited::DisplayName() : Title; }
    void Assign(TPersistent* Source) override {
        if (auto* C = dynamic_cast<TCpColumn*>(Source)) {
            Title = C->Title;
            return;
        }
        inherited::Assign(Source);
    }
    void Touch() { Changed(false); }
};

TARNEX_IMPLEMENT_CLASS(TCpColumn) {
    P.String("Title", &TCpColumn::Title);
}

class TCpOtherItem : public TCollectionItem {
    TARNEX_CLASS(TCpOtherItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
};

TARNEX_IMPLEMENT_CLASS(TCpOtherItem) {}

// Counts updates and logs item notifications.
class TCpColumns : public TOwnedCollection {
    TARNEX_CLASS(TCpColumns, TOwnedCollection)
public:
    TCpColumns(TPersistent* AOwner) : TOwnedCollection(AOwner, TCpColumn::StaticClass()) {}
    TCpColumn* Column(int Index) const { return static_cast<TCpColumn*>(Items(Index)); }
    QStringList Log;

protected:
    void Update(TCollectionItem* Item) override {
        Log << QStringLiteral("update %1").arg(Item == nullptr ? QStringLiteral("all") : Item->DisplayName());
    }
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        static const char* const Names[] = {"added", "extracting", "deleting"};
        Log << QStringLiteral("%1 %2").arg(Names[Action]).arg(Item->ID());
    }
};

TARNEX_IMPLEMENT_CLASS(TCpColumns) {}

class TCpGrid : public TComponent {
    TARNEX_CLASS(TCpGrid, TComponent)
public:
    explicit TCpGrid(TComponent* AOwner = nullptr) : TComponent(AOwner), FColumns(this) {}
    TCpColumns* Columns() { return &FColumns; }

private:
    TCpColumns FColumns;
};

TARNEX_IMPLEMENT_CLASS(TCpGrid) {
    P.Collection("Columns", &TCpGrid::Columns);
}

QStringList NamesOf(const TComponent& Owner) {
    QStringList Names;
    for (int I = 0; I < Owner.ComponentCount(); ++I) {
        Names << Owner.Components(I)->Name();
    }
    return Names;
}

}  // namespace

// --- TPersistent --------------------------------------------------------------------------------------

TEST(Component_Persistent, AssignSupportedPairsAndErrorsNamingBothClasses) {
    TCpPoint A, B;
    A.X = 3;
    A.Y = 4;
    B.Assign(&A);  // the destination knows the source
    EXPECT_EQ(B.X, 3);
    EXPECT_EQ(B.Y, 4);
    TCpSize Size;
    Size.Assign(&A);  // the source knows the destination (AssignTo)
    EXPECT_EQ(Size.W, 3);
    EXPECT_EQ(Size.H, 4);

    struct Case {
        const char* What;
        TPersistent* Dest;
        TPersistent* Source;
        const char* Message;
    };
    TComponent Component;
    const Case Cases[] = {
        {"unsupported pair", &A, &Size, "Não é possível atribuir TCpSize a TCpPoint"},
        {"nil source", &A, nullptr, "Não é possível atribuir nil a TCpPoint"},
        {"component into point", &A, &Component, "Não é possível atribuir TComponent a TCpPoint"},
        {"plain persistent", &Size, &Component, "Não é possível atribuir TComponent a TCpSize"},
    };
    for (const Case& C : Cases) {
        try {
            C.Dest->Assign(C.Source);
            ADD_FAILURE() << C.What << ": no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message)) << C.What;
        }
    }
    EXPECT_EQ(A.GetNamePath(), QStringLiteral("TCpPoint"));
}

// --- Ownership ----------------------------------------------------------------------------------------

TEST(Component_Ownership, ListIndexAndFind) {
    TComponent Form;
    auto* A = new TCpLogged(&Form, "Alpha");
    auto* B = new TCpLogged(&Form, "Beta");
    auto* C = new TCpLogged(&Form, "Gamma");
    EXPECT_EQ(Form.ComponentCount(), 3);
    EXPECT_EQ(A->Owner(), &Form);
    EXPECT_EQ(Form.Owner(), nullptr);
    EXPECT_EQ(Form.ComponentIndex(), -1);
    EXPECT_EQ(C->ComponentIndex(), 2);

    struct Case {
        const char* Name;
        TComponent* Expected;
    };
    const Case Cases[] = {{"Alpha", A}, {"beta", B}, {"GAMMA", C}, {"Delta", nullptr}, {"", nullptr}};
    for (const Case& K : Cases) {
        EXPECT_EQ(Form.FindComponent(QString::fromUtf8(K.Name)), K.Expected) << K.Name;
    }

    C->SetComponentIndex(0);
    EXPECT_EQ(NamesOf(Form), (QStringList{"Gamma", "Alpha", "Beta"}));
    A->SetComponentIndex(99);  // clamped to the end
    EXPECT_EQ(NamesOf(Form), (QStringList{"Gamma", "Beta", "Alpha"}));
    Form.SetChildOrder(A, 0);
    EXPECT_EQ(NamesOf(Form), (QStringList{"Alpha", "Gamma", "Beta"}));

    try {
        Form.Components(3);
        FAIL() << "no exception";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Índice da lista fora dos limites (3)"));
    }
    EXPECT_THROW(Form.Components(-1), EListError);

    QStringList Children;
    Form.GetChildren([&Children](TComponent* Child) { Children << Child->Name(); }, &Form);
    EXPECT_EQ(Children, NamesOf(Form));  // a root writes what it owns
    Children.clear();
    Form.GetChildren([&Children](TComponent* Child) { Children << Child->Name(); }, A);
    EXPECT_TRUE(Children.isEmpty());
}

TEST(Component_Ownership, FreeingTheOwnerFreesLastCreatedFirst) {
    QStringList Log;
    auto* Form = new TCpLogged(nullptr, "Form", &Log);
    new TCpLogged(Form, "A", &Log);
    auto* B = new TCpLogged(Form, "B", &Log);
    new TCpLogged(B, "B1", &Log);
    new TCpLogged(Form, "C", &Log);
    Log.clear();
    delete Form;
    // Owned components go without notifications (none asked for them); each marked destroying.
    EXPECT_EQ(Log, (QStringList{"free Form", "free C*", "free B*", "free B1*", "free A*"}));
}

TEST(Component_Ownership, DeletingAnOwnedComponentRemovesItFromItsOwner) {
    QStringList Log;
    TCpLogged Form(nullptr, "Form", &Log);
    auto* A = new TCpLogged(&Form, "A", &Log);
    new TCpLogged(&Form, "B", &Log);
    Log.clear();
    delete A;
    EXPECT_EQ(NamesOf(Form), QStringList{"B"});
    EXPECT_EQ(Form.FindComponent("A"), nullptr);
    EXPECT_EQ(Log, (QStringList{"free A", "B hears remove A", "Form hears remove A"}));
}

TEST(Component_Ownership, InsertAndRemoveNotifyOwnerAndSiblings) {
    QStringList Log;
    TCpLogged Form(nullptr, "Form", &Log);
    TCpLogged Other(nullptr, "Other", &Log);
    new TCpLogged(&Form, "A", &Log);
    Log.clear();

    TCpLogged Loose(nullptr, "Loose", &Log);
    Form.InsertComponent(&Loose);
    EXPECT_EQ(Loose.Owner(), &Form);
    Form.RemoveComponent(&Loose);  // let go, not freed
    EXPECT_EQ(Loose.Owner(), nullptr);
    EXPECT_EQ(Log,
              (QStringList{"Loose hears insert Loose", "A hears insert Loose", "Form hears insert Loose",
                           "Loose hears remove Loose", "A hears remove Loose", "Form hears remove Loose"}));

    // Moving to another owner leaves the first.
    auto* Moving = new TCpLogged(&Form, "Moving");
    Other.InsertComponent(Moving);
    EXPECT_EQ(Moving->Owner(), &Other);
    EXPECT_EQ(NamesOf(Form), QStringList{"A"});
    EXPECT_EQ(NamesOf(Other), QStringList{"Moving"});

    // An owner cannot end up owned by what it owns.
    EXPECT_THROW(Moving->InsertComponent(&Other), EComponentError);
    EXPECT_THROW(Other.InsertComponent(&Other), EComponentError);
}

// --- Names --------------------------------------------------------------------------------------------

TEST(Component_Name, MustBeAnIdentifier) {
    struct Case {
        const char* Name;
        bool Valid;
    };
    const Case Cases[] = {
        {"Button1", true},  {"_x", true},     {"a_B_9", true}, {"", true},  // empty: no name
        {"1Button", false}, {"Botão", false}, {"a b", false},  {"a.b", false}, {"-", false},
    };
    for (const Case& C : Cases) {
        TComponent Component;
        const QString Name = QString::fromUtf8(C.Name);
        if (C.Valid) {
            EXPECT_NO_THROW(Component.SetName(Name)) << C.Name;
            EXPECT_EQ(Component.Name(), Name) << C.Name;
            continue;
        }
        try {
            Component.SetName(Name);
            ADD_FAILURE() << C.Name << ": no exception";
        } catch (const EComponentError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("'%1' não é um nome de componente válido").arg(Name));
        }
        EXPECT_EQ(Component.Name(), QString()) << C.Name;
    }
}

TEST(Component_Name, UniqueAmongTheOwnersComponentsIgnoringCase) {
    TComponent Form;
    auto* A = new TCpLogged(&Form, "Edit1");
    auto* B = new TCpLogged(&Form);
    auto* C = new TCpLogged(&Form);  // several unnamed ones are fine
    try {
        B->SetName("EDIT1");
        FAIL() << "no exception";
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Já existe um componente com o nome EDIT1"));
    }
    EXPECT_EQ(B->Name(), QString());
    A->SetName("edit1");  // its own name in another case
    EXPECT_EQ(A->Name(), QStringLiteral("edit1"));
    C->SetName("Edit2");
    EXPECT_THROW(new TCpLogged(&Form, "EDIT2"), EComponentError);  // the constructor's SetName
    EXPECT_EQ(Form.ComponentCount(), 3);                           // the half-made one is not left behind

    // Unowned components share no scope; inserting a duplicate is refused and changes nothing.
    TComponent Loose;
    Loose.SetName("Edit2");
    TComponent Other;
    Other.SetName("Edit2");
    EXPECT_THROW(Form.InsertComponent(&Loose), EComponentError);
    EXPECT_EQ(Loose.Owner(), nullptr);
    EXPECT_EQ(Form.ComponentCount(), 3);
}

// --- Free notifications -------------------------------------------------------------------------------

TEST(Component_FreeNotification, ReferenceAcrossOwnersIsClearedWhenTheTargetGoes) {
    QStringList Log;
    auto* Form1 = new TComponent();
    auto* Form2 = new TComponent();
    auto* Target = new TCpLogged(Form1, "Target", &Log);
    auto* Referrer = new TCpLogged(Form2, "Referrer", &Log);
    Referrer->SetRef(Target);
    EXPECT_TRUE(Target->ComponentState().Contains(csFreeNotification));
    delete Target;
    EXPECT_EQ(Referrer->Ref, nullptr);
    EXPECT_TRUE(Log.contains("Referrer hears remove Target"));
    delete Form2;  // Referrer goes: Target's side of the link is long gone
    delete Form1;
}

TEST(Component_FreeNotification, LinksAreRemovedBothWaysWhenEitherSideGoes) {
    // Target and Referrer point at each other; whichever goes first, the other never hears
    // of a freed partner again (ASan would catch it).
    for (const bool TargetFirst : {true, false}) {
        QStringList Log;
        auto* Target = new TCpLogged(nullptr, "Target", &Log);
        auto* Referrer = new TCpLogged(nullptr, "Referrer", &Log);
        Referrer->SetRef(Target);
        Target->SetRef(Referrer);
        if (TargetFirst) {
            delete Target;
            EXPECT_EQ(Referrer->Ref, nullptr);
            delete Referrer;
        } else {
            delete Referrer;
            EXPECT_EQ(Target->Ref, nullptr);
            delete Target;
        }
        EXPECT_EQ(Log.filter("hears").size(), 1) << TargetFirst << ": " << Log.join(" | ").toStdString();
    }

    // Removing the link by hand: no notification afterwards.
    QStringList Log;
    auto* Target = new TCpLogged(nullptr, "Target", &Log);
    TCpLogged Referrer(nullptr, "Referrer", &Log);
    Referrer.SetRef(Target);
    Referrer.SetRef(nullptr);
    delete Target;
    EXPECT_TRUE(Log.filter("hears").isEmpty());
}

TEST(Component_FreeNotification, FreeingTheTargetsOwnerClearsTheReference) {
    QStringList Log;
    auto* Form1 = new TComponent();
    TCpLogged Referrer(nullptr, "Referrer", &Log);
    auto* Target = new TCpLogged(Form1, "Target", &Log);
    Referrer.SetRef(Target);
    delete Form1;
    EXPECT_EQ(Referrer.Ref, nullptr);
}

TEST(Component_FreeNotification, SiblingsHearThroughTheirOwner) {
    // Same owner: no link is kept, the owner's notification reaches the referrer; whichever
    // order the owner frees them in.
    for (const bool ReferrerFirst : {true, false}) {
        QStringList Log;
        auto* Form = new TCpLogged(nullptr, "Form", &Log);
        TCpLogged* Referrer = nullptr;
        TCpLogged* Target = nullptr;
        if (ReferrerFirst) {
            Referrer = new TCpLogged(Form, "Referrer", &Log);
            Target = new TCpLogged(Form, "Target", &Log);
        } else {
            Target = new TCpLogged(Form, "Target", &Log);
            Referrer = new TCpLogged(Form, "Referrer", &Log);
        }
        Referrer->SetRef(Target);
        Log.clear();
        delete Form;
        // Target asked for notifications, so its owner removes it with one before freeing it.
        if (ReferrerFirst) {
            EXPECT_EQ(Log, (QStringList{"free Form", "Target hears remove Target",
                                        "Referrer hears remove Target", "free Target*", "free Referrer*"}));
        } else {
            EXPECT_EQ(Log, (QStringList{"free Form", "free Referrer*", "Target hears remove Target",
                                        "free Target*"}));
        }
    }

    QStringList Log;
    TComponent Form;
    auto* Referrer = new TCpLogged(&Form, "Referrer", &Log);
    auto* Target = new TCpLogged(&Form, "Target", &Log);
    Referrer->SetRef(Target);
    delete Target;
    EXPECT_EQ(Referrer->Ref, nullptr);
}

// --- State --------------------------------------------------------------------------------------------

TEST(Component_State, LoadingReadingAndLoaded) {
    TCpLogged Component(nullptr, "C");
    EXPECT_TRUE(Component.ComponentState().Empty());
    Component.SetLoading(true);
    Component.SetReading(true);
    EXPECT_EQ(Component.ComponentState(), (TComponentState{csLoading, csReading}));
    Component.SetReading(false);
    Component.Loaded();
    EXPECT_TRUE(Component.ComponentState().Empty());
    EXPECT_EQ(Component.LoadedCalls, 1);

    auto* Child = new TCpLogged(&Component, "Child");
    Component.SetAncestor(true);
    Component.SetDesigning(true, false);
    EXPECT_EQ(Child->ComponentState(), TComponentState{csAncestor});
    EXPECT_EQ(Component.ComponentState(), (TComponentState{csAncestor, csDesigning}));
    Component.Updating();
    EXPECT_TRUE(Component.ComponentState().Contains(csUpdating));
    Component.Updated();
    EXPECT_FALSE(Component.ComponentState().Contains(csUpdating));
}

TEST(Component_State, TagAndNamePath) {
    TComponent C;
    EXPECT_EQ(C.Tag(), 0);
    C.SetTag(-5);
    EXPECT_EQ(C.Tag(), -5);
    C.SetName("Form1");
    EXPECT_EQ(C.GetNamePath(), QStringLiteral("Form1"));
    EXPECT_EQ(C.GetOwner(), nullptr);
}

// --- Collections --------------------------------------------------------------------------------------

TEST(Component_Collection, AddInsertDeleteAndIDs) {
    TCpGrid Grid;
    TCpColumns& Columns = *Grid.Columns();
    auto* A = static_cast<TCpColumn*>(Columns.Add());
    auto* B = static_cast<TCpColumn*>(Columns.Add());
    auto* C = static_cast<TCpColumn*>(Columns.Insert(0));
    A->Title = "A";
    B->Title = "B";
    C->Title = "C";
    EXPECT_EQ(Columns.Count(), 3);
    EXPECT_EQ(Columns.Items(0), C);
    EXPECT_EQ(C->Index(), 0);
    EXPECT_EQ(A->Index(), 1);
    EXPECT_EQ(C->ID(), 2);
    EXPECT_EQ(Columns.FindItemID(1), B);
    EXPECT_EQ(Columns.FindItemID(7), nullptr);
    EXPECT_EQ(C->Collection(), &Columns);
    EXPECT_EQ(C->GetOwner(), &Columns);

    B->SetIndex(0);
    EXPECT_EQ(Columns.Column(0)->Title, QStringLiteral("B"));
    EXPECT_EQ(Columns.Column(2)->Title, QStringLiteral("A"));
    EXPECT_THROW(B->SetIndex(3), EListError);
    EXPECT_THROW(Columns.Items(3), EListError);
    EXPECT_THROW(Columns.Insert(4), EListError);

    Columns.Delete(1);  // C
    delete A;           // an item freed directly leaves its collection
    EXPECT_EQ(Columns.Count(), 1);
    EXPECT_EQ(Columns.Items(0), B);
    EXPECT_EQ(Columns.Add()->ID(), 3);  // IDs are never reused
    Columns.Clear();
    EXPECT_EQ(Columns.Count(), 0);
}

TEST(Component_Collection, UpdatesAndNotifications) {
    TCpGrid Grid;
    TCpColumns& Columns = *Grid.Columns();
    auto* A = static_cast<TCpColumn*>(Columns.Add());
    A->Title = "A";
    A->Touch();
    EXPECT_EQ(Columns.Log, (QStringList{"added 0", "update all", "update A"}));

    Columns.Log.clear();
    Columns.BeginUpdate();
    Columns.BeginUpdate();
    Columns.Add();
    A->Touch();
    A->SetIndex(1);
    Columns.EndUpdate();
    EXPECT_EQ(Columns.Log, QStringList{"added 1"});
    Columns.EndUpdate();  // the last one reports once
    EXPECT_EQ(Columns.Log, (QStringList{"added 1", "update all"}));

    Columns.Log.clear();
    Columns.Delete(0);
    EXPECT_EQ(Columns.Log, (QStringList{"deleting 1", "extracting 1", "update all"}));
}

TEST(Component_Collection, AssignCopiesTheItems) {
    TCpGrid Source, Dest;
    for (const char* Title : {"Código", "Nome"}) {
        static_cast<TCpColumn*>(Source.Columns()->Add())->Title = QString::fromUtf8(Title);
    }
    Dest.Columns()->Add();
    Dest.Columns()->Assign(Source.Columns());
    ASSERT_EQ(Dest.Columns()->Count(), 2);
    EXPECT_EQ(Dest.Columns()->Column(0)->Title, QStringLiteral("Código"));
    EXPECT_EQ(Dest.Columns()->Column(1)->Title, QStringLiteral("Nome"));
    EXPECT_NE(Dest.Columns()->Items(0), Source.Columns()->Items(0));

    TCpPoint Point;
    EXPECT_THROW(Dest.Columns()->Assign(&Point), EConvertError);

    // Items of another class cannot be copied into these.
    TCollection Others(TCpOtherItem::StaticClass());
    Others.Add();
    EXPECT_THROW(Dest.Columns()->Assign(&Others), EConvertError);
}

TEST(Component_Collection, OwnerNamePathsAndMovingItems) {
    TCpGrid Grid;
    Grid.SetName("Grid1");
    TCpColumns& Columns = *Grid.Columns();
    Columns.Add();
    TCollectionItem* Second = Columns.Add();
    EXPECT_EQ(Columns.GetOwner(), &Grid);
    EXPECT_EQ(Columns.PropName(), QStringLiteral("Columns"));
    EXPECT_EQ(Columns.GetNamePath(), QStringLiteral("Grid1.Columns"));
    EXPECT_EQ(Second->GetNamePath(), QStringLiteral("Grid1.Columns[1]"));
    EXPECT_EQ(Second->DisplayName(), QStringLiteral("TCpColumn"));

    TCollection Loose(TCpColumn::StaticClass());
    EXPECT_EQ(Loose.GetNamePath(), QStringLiteral("TCollection"));
    Second->SetCollection(&Loose);
    EXPECT_EQ(Columns.Count(), 1);
    EXPECT_EQ(Loose.Items(0), Second);
    EXPECT_EQ(Second->GetNamePath(), QStringLiteral("TCollection[0]"));

    TCollection Others(TCpOtherItem::StaticClass());
    EXPECT_THROW(Second->SetCollection(&Others), EListError);
    EXPECT_EQ(Second->Collection(), &Loose);
    EXPECT_THROW(static_cast<void>(TCollection(TCpPoint::StaticClass())), EInvalidArgument);
}
