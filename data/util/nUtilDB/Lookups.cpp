/*
 * Builds lookup fields, which show a value found in another module's dataset through matching key
 * fields. CriarFieldsLookup walks a dataset's visible fields and hands those whose definition
 * names a lookup dataset and has no field yet to CriarFieldLookup, which passes the definition's
 * links to AddFieldLookup. There the lookup dataset comes from DataSetDoModulo, is opened and
 * fully loaded, and has its key names checked before a field is created. EnDireitoUsuario travels
 * up through all three; another Exception on one item is shown as a message and the loop goes on
 * with the next item.
 */
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDialogosDados.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Consultas.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace nUtilDB {

namespace {

const QString Cabecalho = QStringLiteral("AddFieldLookup\r\nDM: ");

// Each name of a ";" list must be a field of DataSet; the error gets Prefixo.
void ChecarCampos(TDataSet* DataSet, const QString& Nomes, const QString& Prefixo) {
    try {
        for (const QString& Nome : Nomes.split(u';', Qt::SkipEmptyParts)) {
            DataSet->FieldByName(Nome.trimmed());
        }
    } catch (Exception& E) {
        E.SetMessage(Prefixo + E.Message());
        throw;
    }
}

// Opens a closed dataset and fetches what its provider still holds, keeping the position.
void AbrirTodos(TDataSet* DataSet) {
    if (!DataSet->Active()) {
        AbrirDataSet(DataSet);
    }
    // A lookup searches the records held in memory, so those still with the provider would not be
    // found. Last makes the client dataset fetch to the end, and the save point puts the cursor
    // back.
    auto* Cliente = dynamic_cast<TClientDataSet*>(DataSet);
    if (Cliente == nullptr || Cliente->ProviderEOF()) {
        return;
    }
    TnClientDataSet* const C = CDS(DataSet);
    C->SetSavePoint();
    C->Last();
    C->RestoreSavePoint();
}

}  // namespace

// Splits the name at the first dot: "CLIENTE.ITENS" asks for module class TCLIENTE and its
// component ITENS, while "CLIENTE" and "CLIENTE." both take the component nClientDataSet. ACriado
// tells the caller whether this call created the module, and so whether it may delete it after a
// failure.
TDataSet* DataSetDoModulo(const QString& ANome, bool* ACriado) {
    const qsizetype Ponto = ANome.indexOf(u'.');
    const QString Modulo = Ponto < 0 ? ANome : ANome.left(Ponto);
    const QString Nome = Ponto < 0 || ANome.mid(Ponto + 1).isEmpty() ? QStringLiteral("nClientDataSet") : ANome.mid(Ponto + 1);
    bool Criado = false;
    TnDM* DM = nDM_U::CriarDMSufixo(QStringLiteral("T") + Modulo, nullptr, QString(), Criado);
    auto* DS = dynamic_cast<TDataSet*>(DM->FindComponent(Nome));
    if (DS == nullptr) {
        // The text is built first because it reads the module's name, and the module may be
        // deleted before the throw.
        const QString Msg = QStringLiteral("O DataSet %1 não existe em %2").arg(Nome, DM->Name());
        if (Criado) {
            delete DM;
        }
        throw Exception(Msg);
    }
    if (ACriado != nullptr) {
        *ACriado = Criado;
    }
    return DS;
}

TnFieldArray AddFieldLookup(TDataSet* DataSet, const QString& LinkKeyFields, const QString& LinkLookupDataSetNome,
                            const QString& LinkLookupKeyFields, const QString& LinkLookupResultField,
                            const TFormatLookupResultEvent& OnFormatLookupResult) {
    // One slot per "+" item, null until its field is made: "NOME;CIDADE+UF" gives two, the first
    // for a text field over NOME and CIDADE, the second for a field modelled on UF.
    const QStringList Itens = LinkLookupResultField.split(u'+');
    TnFieldArray Resultado(Itens.size(), nullptr);
    TComponent* const Dono = DataSet != nullptr ? DataSet->Owner() : nullptr;
    for (qsizetype I = 0; I < Itens.size(); ++I) {
        const QString& Item = Itens[I];
        // An empty item or a missing link ends the loop, not just the item: in "NOME++UF" the
        // second part is empty, so UF gets no field. Without a dataset the key lists are not
        // required here.
        if (Item.isEmpty() || LinkLookupDataSetNome.isEmpty() ||
            (DataSet != nullptr && (LinkKeyFields.isEmpty() || LinkLookupKeyFields.isEmpty()))) {
            break;
        }
        TnDM* DM = nullptr;
        bool Criado = false;
        bool LiberarModulo = false;
        std::unique_ptr<TField> Novo;
        try {
            const QString Nome = Item.section(u';', 0, 0);
            QString Sufixo;
            if (DataSet != nullptr) {
                if (TField* const Existente = DataSet->FindField(Nome)) {
                    // A field of that name ends the loop when it has the same key fields, or when
                    // it is no lookup and both key lists are equal. Otherwise a free name is
                    // sought from 2 up: with NOME and NOME2 taken, the new field becomes NOME3.
                    if (Existente->KeyFields().compare(LinkKeyFields, Qt::CaseInsensitive) == 0) {
                        break;
                    }
                    if (!Existente->Lookup() && LinkKeyFields.compare(LinkLookupKeyFields, Qt::CaseInsensitive) == 0) {
                        break;
                    }
                    Integer N = 2;
                    while (DataSet->FindField(Nome + QString::number(N)) != nullptr) {
                        ++N;
                    }
                    Sufixo = QString::number(N);
                }
            }

            TDataSet* const Busca = DataSetDoModulo(LinkLookupDataSetNome, &Criado);
            DM = static_cast<TnDM*>(Busca->Owner());
            // A failure deletes the module only if this call created it and the checks have not
            // passed yet; one that was there before may be in use elsewhere.
            LiberarModulo = Criado;
            if (Busca == DataSet) {
                throw Exception(QStringLiteral("DataSet loockup e linklookup são iguais!"));
            }
            if (DataSet != nullptr) {
                ChecarCampos(DataSet, LinkKeyFields, QStringLiteral("LinkKeyFields: "));
            }
            // The lookup dataset's fields exist once it is open.
            AbrirTodos(Busca);
            ChecarCampos(Busca, LinkLookupKeyFields, QStringLiteral("LinkLookupKeyFields: "));
            TField* const Modelo = Busca->FieldByName(Nome);
            LiberarModulo = false;

            if (!Item.contains(u';')) {
                // The class comes from the looked-up field, so the values keep their type. Novo
                // deletes the field if a later step fails; after release it is left to Dono, when
                // there is one.
                Novo.reset(static_cast<TField*>(Modelo->ClassType()->CreateInstance(Dono)));
                nUtilDicionario::FieldsClassInfo()->Configurar(Novo.get(), Modelo);
                Novo->SetFieldKind(fkLookup);
                Novo->SetSize(Modelo->Size());
                Novo->SetDisplayWidth(Modelo->DisplayWidth());
            } else {
                auto* Texto = new TnStringField(Dono);
                Novo.reset(Texto);
                Texto->SetSize(200);
                Texto->SetDisplayWidth(200);
                Texto->SetDisplayLabel(QStringLiteral("Descrição"));
                if (OnFormatLookupResult.Assigned()) {
                    Texto->Definicao()->onFormatLookupResult = OnFormatLookupResult;
                }
            }
            Novo->SetFieldName(Modelo->FieldName() + Sufixo);
            Novo->SetFieldKind(fkLookup);
            Novo->SetLookupDataSet(Busca);
            Novo->SetKeyFields(LinkKeyFields);
            Novo->SetLookupKeyFields(LinkLookupKeyFields);
            Novo->SetLookupResultField(Item);
            if (DataSet != nullptr) {
                // Joined last, so the dataset receives the field with its name, kind and links
                // already set.
                Novo->SetDataSet(DataSet);
            }
            Resultado[I] = Novo.release();
        } catch (const EnDireitoUsuario&) {
            // This handler stands before the general one so that the error reaches the caller
            // instead of becoming a message.
            if (LiberarModulo) {
                delete DM;
            }
            throw;
        } catch (Exception& E) {
            Novo.reset();
            if (LiberarModulo) {
                delete DM;
            }
            const QString Cabeca = Dono != nullptr ? Cabecalho + Dono->Name() + QStringLiteral("\r\nLinkKeyFields: ")
                                                   : Cabecalho + QStringLiteral("_ADataSet = nil ou _ADataSet.Owner = nil"
                                                                                "\r\nLinkKeyFields: ");
            E.SetMessage(Cabeca + LinkKeyFields + QStringLiteral("\r\nLinkLookupDataSetNome: ") + LinkLookupDataSetNome +
                         QStringLiteral("\r\nLinkLookupKeyFields: ") + LinkLookupKeyFields +
                         QStringLiteral("\r\nLinkLookupResultField: ") + LinkLookupResultField + QStringLiteral(" : ") +
                         Item + QStringLiteral("\r\n\r\n") + E.Message());
            nDialogosDados::MostrarMensagem(QStringLiteral("Falha ao incluir Lookup: \r\n") + E.Message());
        }
    }
    return Resultado;
}

TnFieldArray CriarFieldLookup(TnFieldDefinicao* Definicao) {
    TField* const Campo = Definicao->Field();
    try {
        TnFieldArray Campos =
            AddFieldLookup(Campo != nullptr ? Campo->DataSet() : nullptr, Definicao->LinkKeyFields(),
                           Definicao->LinkLookupDataSetNome(), Definicao->LinkLookupKeyFields(),
                           Definicao->LinkLookupResultField(), Definicao->onFormatLookupResult);
        if (!Campos.isEmpty() && Campos.front() != nullptr) {
            Definicao->SetDataSetLookup(Campos.front()->LookupDataSet());
        }
        return Campos;
    } catch (const EnDireitoUsuario&) {
        throw;
    } catch (Exception& E) {
        E.SetMessage((Campo != nullptr ? QStringLiteral("AddFieldLookup: Campo com problema:") + Campo->FieldName()
                                       : QStringLiteral("AddFieldLookup: Campo = nil")) +
                     QStringLiteral("\r\n") + E.Message());
        throw;
    }
}

void CriarFieldsLookup(TDataSet* DataSet) {
    // N is the count before anything is added and K the number of fields inserted so far, so I + K
    // still finds the original field I. With fields A and B and one lookup X for A, X moves to
    // index 1 and K becomes 1; I = 1 then reads index 2, which is B.
    const Integer N = DataSet->Fields()->Count();
    Integer K = 0;
    for (Integer I = 0; I < N; ++I) {
        TField* const Campo = DataSet->Fields()->Fields(I + K);
        TnFieldDefinicao* const Def = Definicao(Campo);
        if (Def == nullptr || Def->LinkLookupDataSetNome().isEmpty() || Def->FieldLookup() != nullptr ||
            !Campo->Visible()) {
            continue;
        }
        const Integer Antes = DataSet->Fields()->Count();
        const TnFieldArray Campos = CriarFieldLookup(Def);
        bool Primeiro = true;
        for (TField* Novo : Campos) {
            if (Novo == nullptr) {
                continue;
            }
            if (Primeiro) {
                Def->SetFieldLookup(Novo);
                Primeiro = false;
            }
            // A grown count shows that the new field joined this dataset; only then is it moved
            // behind its source field and counted in K.
            if (DataSet->Fields()->Count() > Antes) {
                Novo->SetIndex(I + K + 1);
                ++K;
            }
        }
    }
}

}  // namespace nUtilDB
