#pragma once
// A definition over a data model of the VENDAS table (ID, CLIENTE, DATA, VALOR, QTD): select
// queries Q1 (CLIENTE, DATA, VALOR, none sorted, and the sort order "Data") and Q2 (CLIENTE,
// and QTD sorted ascending), and the sub-query Q3 (ID). Helpers of the tests that click through
// the query editor's list windows.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "platform/widgets/ListView.h"
#include "query/npqClass.h"
#include "queryeditor/npq_DBX.h"

namespace qetest {

struct TVendasDefinition {
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q1 = nullptr;
    TnpqQuery* Q2 = nullptr;
    TnpqQuery* Q3 = nullptr;

    TVendasDefinition() {
        TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
        T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        T->CreateField(QStringLiteral("DATA"), QStringLiteral("DATA"), ftDate, 0);
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
        T->CreateField(QStringLiteral("QTD"), QStringLiteral("QTD"), ftInteger, 0);
        Def.SetDataModel(&Model);
        Def.SetDisplayParams(false);
        Q1 = Def.Queries(0);
        Q1->SetQueryName(QStringLiteral("Q1"));
        Q2 = Def.Queries(Def.AddQuery(QStringLiteral("Q2")));
        Q3 = Def.Queries(Def.AddQuery(QStringLiteral("Q3")));
        Q3->SetSelectType(npqsSubQuery);
        for (TnpqQuery* Q : {Q1, Q2, Q3}) {
            Q->AddTable(QStringLiteral("VENDAS"), QStringLiteral("Ven"));
        }
        Columns(Q1, {"CLIENTE", "DATA", "VALOR"});
        Columns(Q2, {"CLIENTE", "QTD"});
        Q2->Values(1)->SetSort(npqSortAscending);
        Columns(Q3, {"ID"});
        TnpqPowerOrderBy* O = Q1->OrderBy();
        O->Seqs(O->AddSeq(QStringLiteral("Data"), false))->AddField(QStringLiteral("DATA"), npqSortFldAscending, false);
    }

    static void Columns(TnpqQuery* Q, std::initializer_list<const char*> Fields) {
        for (const char* Field : Fields) {
            const QString F = QString::fromLatin1(Field);
            Q->Values(Q->AddValue(QStringLiteral("Ven"), F, F))->SetValueAlias(F);
        }
    }
};

// The live fields of a sequence, "ALIAS" ascending and "ALIAS-" descending, joined by ",".
inline QString FieldsOf(const TnpqOrderBySeq* Seq) {
    QStringList Out;
    for (Integer I = 0; I < Seq->Count(); ++I) {
        const TnpqOrderByField* F = Seq->Fields(I);
        if (!F->IsDeleted) {
            Out << F->Alias() + (F->Sort() == npqSortFldDescending ? QStringLiteral("-") : QString());
        }
    }
    return Out.join(u',');
}

// The live sequences of an order-by as "Alias:fields", joined by " ".
inline QString SeqsOf(const TnpqPowerOrderBy* O) {
    QStringList Out;
    for (Integer I = 0; I < O->Count(); ++I) {
        if (!O->Seqs(I)->IsDeleted) {
            Out << O->Seqs(I)->Alias() + u':' + FieldsOf(O->Seqs(I));
        }
    }
    return Out.join(u' ');
}

// The rows of an order list as the fields are written by FieldsOf (the state image: "-").
inline QString RowsOf(const TListView* List) {
    QStringList Out;
    for (Integer I = 0; I < List->Items()->Count(); ++I) {
        const TListItem* Row = List->Items()->Item(I);
        Out << Row->Caption() + (Row->StateIndex() == 1 ? QStringLiteral("-") : QString());
    }
    return Out.join(u',');
}

inline QStringList ItemsOf(const TStrings* Items) {
    QStringList Out;
    for (Integer I = 0; I < Items->Count(); ++I) {
        Out << Items->Strings(I);
    }
    return Out;
}

// The mouse on a point of a view's viewport: a press and release, with Double a double click.
inline void MouseOn(QWidget* Viewport, const QPoint& P, bool Double, Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    QList<QEvent::Type> Steps{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (Double) {
        Steps << QEvent::MouseButtonDblClick << QEvent::MouseButtonRelease;
    }
    for (const QEvent::Type Step : Steps) {
        QMouseEvent E(Step, QPointF(P), Viewport->mapToGlobal(QPointF(P)), Qt::LeftButton,
                      Step == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Keys);
        QApplication::sendEvent(Viewport, &E);
    }
}

inline void ClickRow(QListWidget* List, int Row, Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    MouseOn(List->viewport(), List->visualItemRect(List->item(Row)).center(), false, Keys);
}

inline void DoubleClickRow(QListWidget* List, int Row) {
    MouseOn(List->viewport(), List->visualItemRect(List->item(Row)).center(), true);
}

inline void ClickRow(QTreeWidget* Tree, int Row, bool Double = false) {
    MouseOn(Tree->viewport(), Tree->visualItemRect(Tree->topLevelItem(Row)).center(), Double);
}

}  // namespace qetest
