/*
 * Classifies SQL text by its first command word, casts datasets to the system's classes and
 * duplicates client datasets. The classification is a small hand-written scan that hands each bare
 * word to a callback until one is accepted. The checked casts report through Falhar, so a nil or
 * wrongly typed dataset ends in an exception naming the routine, while the matching tests just
 * answer false. CloneCDS creates the new object, leaves the rows to CopyDataCDS unless a shared
 * cursor is wanted, then carries the field definitions over.
 */
#include "data/util/nUtilDB/Consultas.h"

#include <QStringList>
#include <memory>
#include <vector>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace nUtilDB {
namespace {

bool LetraDeNome(QChar C) {
    return C.isLetter() || C == u'_';
}

// The words of SQL outside quotes and comments, upper-cased, until Decide accepts one.
template <class F>
int PrimeiraPalavra(const QString& SQL, F&& Decide) {
    const qsizetype N = SQL.size();
    qsizetype I = 0;
    while (I < N) {
        const QChar C = SQL[I];
        // A doubled quote needs no case of its own: 'it''s' reads as two literals side by side and
        // ends at the same place.
        if (C == u'\'' || C == u'"') {
            const qsizetype Fim = SQL.indexOf(C, I + 1);
            I = Fim < 0 ? N : Fim + 1;
        } else if (C == u'-' && I + 1 < N && SQL[I + 1] == u'-') {
            const qsizetype Fim = SQL.indexOf(u'\n', I);
            I = Fim < 0 ? N : Fim + 1;
        } else if (C == u'/' && I + 1 < N && SQL[I + 1] == u'*') {
            const qsizetype Fim = SQL.indexOf(QStringLiteral("*/"), I + 2);
            I = Fim < 0 ? N : Fim + 2;
        } else if (LetraDeNome(C)) {
            const qsizetype Inicio = I;
            // Digits and underscores stay in the word, so a name such as UPDATE_2 is compared
            // whole and does not pass for UPDATE.
            while (I < N && (LetraDeNome(SQL[I]) || SQL[I].isDigit())) {
                ++I;
            }
            const int Tipo = Decide(SQL.mid(Inicio, I - Inicio).toUpper());
            if (Tipo != tcsNenhum) {
                return Tipo;
            }
        } else if (C.isDigit()) {
            // Letters glued to a number go with it, so the E of 1E5 does not reach Decide as a
            // word.
            while (I < N && (SQL[I].isLetterOrNumber() || SQL[I] == u'.' || SQL[I] == u'_')) {
                ++I;
            }
        } else {
            ++I;
        }
    }
    return tcsNenhum;
}

// Marked noreturn so the compiler knows that the code after a failed check, such as a use of the
// pointer just tested, is not reached.
[[noreturn]] void Falhar(const QString& Mensagem) {
    throw Exception(Mensagem);
}

QString NomeClasse(const TObject* Objeto) {
    return QString::fromUtf8(Objeto->ClassName());
}

// Objeto as T; Rotina names the cast in the messages.
template <class T, class O>
T* Converter(O* Objeto, const QString& Rotina, const QString& Classe) {
    // Nil is tested apart from the cast because dynamic_cast answers nullptr in both cases, and
    // NomeClasse below needs a real object.
    if (Objeto == nullptr) {
        Falhar(Rotina + QStringLiteral(": DataSet é nil"));
    }
    auto* R = dynamic_cast<T*>(Objeto);
    if (R == nullptr) {
        Falhar(Rotina + QStringLiteral(": DataSet não é ") + Classe + QStringLiteral(", é ") + NomeClasse(Objeto));
    }
    return R;
}

}  // namespace

// Words that are no command return tcsNenhum, which keeps the scan going. In "with x as (select 1)
// select" the words WITH, X and AS are passed over and the SELECT inside the parentheses decides,
// since nesting is not tracked.
int TipoComandoSQL(const QString& SQL) {
    return PrimeiraPalavra(SQL, [](const QString& Palavra) {
        if (Palavra == u"DELETE")
            return tcsDelete;
        if (Palavra == u"INSERT")
            return tcsInsert;
        if (Palavra == u"UPDATE")
            return tcsUpdate;
        if (Palavra == u"SELECT")
            return tcsSelect;
        if (Palavra == u"CREATE" || Palavra == u"DROP" || Palavra == u"ALTER")
            return tcsDDL;
        return tcsNenhum;
    });
}

bool EhSelect(const QString& SQL) {
    return TipoComandoSQL(SQL) == tcsSelect;
}

// Nil answers false, because dynamic_cast of a null pointer is null.
bool EhCDS(const TDataSet* DataSet) {
    return dynamic_cast<const TnClientDataSet*>(DataSet) != nullptr;
}

bool EhSDS(const TDataSet* DataSet) {
    return dynamic_cast<const TnSQLDataSet*>(DataSet) != nullptr;
}

TnClientDataSet* CDS(TDataSet* DataSet) {
    return Converter<TnClientDataSet>(DataSet, QStringLiteral("nUtilDB.CDS"), QStringLiteral("TnClientDataSet"));
}

TnSQLDataSet* SDS(TDataSet* DataSet) {
    return Converter<TnSQLDataSet>(DataSet, QStringLiteral("nUtilDB.SDS"), QStringLiteral("TnSQLDataSet"));
}

bool EhDMCDS(const TDataSet* DataSet) {
    return DataSet != nullptr && dynamic_cast<const TnDMClientDataSet*>(DataSet->Owner()) != nullptr;
}

// Checks the dataset, its owner and the owner's class in turn, each step relying on the one
// before, so that each failure has its own message.
TnDMClientDataSet* DMCDS(TDataSet* DataSet) {
    if (DataSet == nullptr) {
        Falhar(QStringLiteral("nUtilDB.DMCDS: DataSet é nil"));
    }
    TComponent* Dono = DataSet->Owner();
    if (Dono == nullptr) {
        Falhar(QStringLiteral("nUtilDB.DMCDS: DataSet.Owner é nil"));
    }
    auto* R = dynamic_cast<TnDMClientDataSet*>(Dono);
    if (R == nullptr) {
        Falhar(QStringLiteral("nUtilDB.DMCDS: DataSet.Owner não é TnDMClientDataSet, é ") + NomeClasse(Dono));
    }
    return R;
}

TnClientDataSet* CloneCDS(TnClientDataSet* Origem, bool ClonarCursor) {
    if (Origem == nullptr) {
        Falhar(QStringLiteral("CloneCDS: _ACDS não pode ser nil."));
    }
    // Created through the source's class reference, so a descendant yields the same descendant.
    // The unique_ptr frees the new dataset if a later step raises; ownership leaves it only at the
    // return.
    std::unique_ptr<TnClientDataSet> Novo(dynamic_cast<TnClientDataSet*>(Origem->ClassType()->CreateInstance(nullptr)));
    if (ClonarCursor) {
        Novo->CloneCursor(Origem, false, false);
    } else {
        CopyDataCDS(Origem, Novo.get());
    }
    // Must follow the copy or clone, whose data brings the fields into a dataset just created.
    for (Integer I = 0; I < Novo->FieldCount(); ++I) {
        TField* Campo = Novo->Fields()->Fields(I);
        TField* Fonte = Origem->FindField(Campo->FieldName());
        // The qualified name is required: the local variable Definicao hides the function of the
        // same name.
        TnFieldDefinicao* Definicao = nUtilDB::Definicao(Campo);
        TnFieldDefinicao* DefinicaoFonte = Fonte == nullptr ? nullptr : nUtilDB::Definicao(Fonte);
        if (Definicao != nullptr && DefinicaoFonte != nullptr) {
            Definicao->Assign(DefinicaoFonte);
        }
    }
    Novo->SetLogChanges(false);
    return Novo.release();
}

void CopyDataCDS(TnClientDataSet* Origem, TClientDataSet* Destino) {
    if (Origem == nullptr || Destino == nullptr) {
        // Shows which side is missing: with only Origem null the text reads "Origem = nil e
        // Destino <> nil".
        const auto Sinal = [](const void* P) { return P == nullptr ? QStringLiteral("=") : QStringLiteral("<>"); };
        Falhar(QStringLiteral("CopyDataCDS: CDSs não podem serem nil: Origem %1 nil e Destino %2 nil.")
                   .arg(Sinal(Origem), Sinal(Destino)));
    }
    // Pairs of origin and destination fields (destination nullptr: no field of that name).
    std::vector<std::pair<TField*, TField*>> Pares;
    bool TipoDiferente = false;
    // Without a connection module no pairs are built, TipoDiferente stays false and the packet
    // path is taken. A field missing in Destino does not count as a difference; the row loop
    // merely skips it.
    if (nDMConexao_U::nDMConexao != nullptr) {
        for (Integer I = 0; I < Origem->FieldCount(); ++I) {
            TField* O = Origem->Fields()->Fields(I);
            TField* D = Destino->FindField(O->FieldName());
            Pares.emplace_back(O, D);
            TipoDiferente = TipoDiferente || (D != nullptr && D->DataType() != O->DataType());
        }
    }
    if (TipoDiferente) {
        // The loop moves Origem's cursor, so its position is saved first and bound controls are
        // held still meanwhile.
        const TBookmark Posicao = Origem->GetBookmark();
        Origem->DisableControls();
        try {
            // Rows are added to those Destino already has, whereas the packet path replaces its
            // data.
            for (Origem->First(); !Origem->Eof(); Origem->Next()) {
                Destino->Append();
                for (const auto& [O, D] : Pares) {
                    if (D != nullptr) {
                        D->SetValue(O->Value());
                    }
                }
                Destino->Post();
            }
        } catch (...) {
            // Drops the row in progress; rows posted earlier remain in Destino. Controls are
            // enabled here as well, because each DisableControls needs its matching call.
            if (Destino->State() == dsInsert) {
                Destino->Cancel();
            }
            Origem->EnableControls();
            throw;
        }
        // An empty bookmark means there was no record to return to.
        if (!Posicao.isEmpty()) {
            Origem->GotoBookmark(Posicao);
        }
        Origem->EnableControls();
    } else {
        Destino->SetData(Origem->Data());
    }
    Destino->SetIndexFieldNames(Origem->IndexFieldNames());
}

}  // namespace nUtilDB
