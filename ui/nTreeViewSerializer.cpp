/*
 * Writes a tree view as a JSON array of nested node objects and builds tree nodes from such JSON.
 * Saving goes from the first root node through No, which adds icon, state, link and children; Link
 * and Valor turn the key values of a link into JSON. Loading runs through CarregarNos and
 * CarregarNo, which call each other down the levels and take only the text, icon and child nodes
 * from the document. Both directions share the Icones table to translate between image indexes and
 * icon names.
 */
#include "ui/nTreeViewSerializer.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariantList>
#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "ui/nTreeView_U.h"

namespace {
using Json = nlohmann::ordered_json;

struct TIcone {
    Integer Imagem;
    const char* Nome;
    TnTipoMensagem Tipo;
};

// Searched from the top by image index or by name; both are unique here, so an index in the table
// maps to a name that maps back to the same index.
constexpr std::array<TIcone, 9> Icones{{
    {6, "glyphicon glyphicon-trash", ntMsgExclusao},
    {9, "glyphicon glyphicon-remove", ntMsgErro},
    {39, "glyphicon glyphicon-ok", ntMsgConfirmacao},
    {89, "glyphicon glyphicon-warning-sign", ntMsgAviso},
    {90, "glyphicon glyphicon-ban-circle", ntMsgIncosistencia},
    {95, "glyphicon glyphicon-info-sign", ntMsgInformacao},
    {96, "glyphicon glyphicon-text-size", ntMsgSQL},
    {350, "glyphicon glyphicon-ok-zuvi", ntMsgRobo},
    {352, "glyphicon glyphicon-remove-zuvi", ntMsgRoboAlerta},
}};
// The two fallbacks are not a pair: image 12 is saved under the cloud name, which the table lacks,
// and so loads back as 39.
constexpr const char* IconeOutro = "glyphicon glyphicon-cloud";
constexpr Integer ImagemOutra = 39;

Json Texto(const QString& S) {
    // The size is passed explicitly so that a text with an embedded NUL is not cut short.
    const QByteArray Utf8 = S.toUtf8();
    return Json(std::string(Utf8.constData(), static_cast<std::size_t>(Utf8.size())));
}

QString TextoHora(const QTime& Hora) {
    // 14:05:09 with 250 ms gives "14:05:09.250", and without a fraction "14:05:09".
    return Hora.toString(Hora.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString TextoDataHora(const QDateTime& Valor) {
    return Valor.date().toString(Qt::ISODate) + QLatin1Char('T') + TextoHora(Valor.time());
}

// A date of any of the variant's date types in ISO form; a whole TDateTime as the date alone.
QString TextoData(const QVariant& V) {
    const QMetaType Tipo = V.metaType();
    if (Tipo.id() == QMetaType::QDate) {
        return V.toDate().toString(Qt::ISODate);
    }
    if (Tipo.id() == QMetaType::QTime) {
        return TextoHora(V.toTime());
    }
    if (Tipo.id() == QMetaType::QDateTime) {
        return TextoDataHora(V.toDateTime());
    }
    // What is left is taken as a TDateTime. At midnight it is written without a time, unlike a
    // QDateTime, which keeps "T00:00:00"; a value that raises EConvertError falls back to its
    // plain variant text.
    const TDateTime Valor = V.value<TDateTime>();
    try {
        const QDateTime Data = rtl::DateTimeToQDateTime(Valor);
        return Data.time() == QTime(0, 0) ? Data.date().toString(Qt::ISODate) : TextoDataHora(Data);
    } catch (const EConvertError&) {
        return rtl::VarToStr(V);
    }
}

// Declared ahead because Lista and Valor call each other, which is how nested arrays are written.
Json Valor(const QVariant& V);

Json Lista(const QVariantList& Valores) {
    Json Resultado = Json::array();
    for (const QVariant& Item : Valores) {
        Resultado.push_back(Valor(Item));
    }
    return Resultado;
}

// One key value: numbers as numbers, texts as strings, dates as ISO text, Null as null, arrays as
// arrays; what has no JSON form is written as its text, or null when it has none.
Json Valor(const QVariant& V) {
    if (rtl::VarIsArray(V)) {
        return Lista(V.toList());
    }
    if (V.metaType().id() == QMetaType::QStringList) {
        return Lista(V.toList());
    }
    switch (rtl::VarType(V)) {
        case rtl::varEmpty:
        case rtl::varNull:
            return Json();
        case rtl::varBoolean:
            return Json(V.toBool());
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varShortInt:
        case rtl::varInt64:
            return Json(static_cast<std::int64_t>(V.toLongLong()));
        case rtl::varByte:
        case rtl::varWord:
        case rtl::varLongWord:
        case rtl::varUInt64:
            // Unsigned types have their own branch so that a UInt64 above the signed 64-bit
            // maximum is not written as a negative number.
            return Json(static_cast<std::uint64_t>(V.toULongLong()));
        case rtl::varSingle:
        case rtl::varDouble:
            return Json(V.toDouble());
        case rtl::varCurrency:
            return Json(V.value<Currency>().ToDouble());
        case rtl::varFMTBcd:
            return Json(rtl::BcdToDouble(V.value<TBcd>()));
        case rtl::varDate:
            return Texto(TextoData(V));
        default:
            try {
                return Texto(rtl::VarToStr(V));
            } catch (const Exception&) {
                return Json();
            }
    }
}

// Null as [], an array as its values, anything else as a one-element array.
Json Valores(const QVariant& V) {
    // Tested first so that "KeyValues" is an array in each case: Null gives [], 7 gives [7], and a
    // list of 1 and 2 gives [1,2].
    if (rtl::VarIsNull(V) || rtl::VarIsEmpty(V)) {
        return Json::array();
    }
    if (rtl::VarIsArray(V) || V.metaType().id() == QMetaType::QStringList) {
        return Valor(V);
    }
    Json Resultado = Json::array();
    Resultado.push_back(Valor(V));
    return Resultado;
}

Json CamposValores(const TnLinkFieldValues* AValores) {
    Json Resultado = Json::object();
    Resultado["KeyFields"] = Texto(AValores->KeyFields());
    Resultado["KeyValues"] = Valores(AValores->KeyValues());
    return Resultado;
}

Json Link(const TnTreeLink* ALink) {
    Json Resultado = Json::object();
    Resultado["ClassLink"] = Texto(ALink->ClassLink());
    Resultado["Type"] = Json(std::string(ALink->ClassName()));
    Resultado["Filtrar"] = CamposValores(ALink->Filtrar());
    // "Sugerir" is written for a TnTreeLinkDM alone; other links leave the member out rather than
    // write it empty.
    if (const auto* DM = dynamic_cast<const TnTreeLinkDM*>(ALink)) {
        Resultado["Sugerir"] = CamposValores(DM->Sugerir());
    }
    return Resultado;
}

Json No(const TTreeNode* ANo) {
    const auto* Node = dynamic_cast<const TnTreeNode*>(ANo);
    // A node of another class stops the whole save with an exception, instead of being written
    // without its link.
    if (Node == nullptr) {
        throw EInvalidCast(
            QStringLiteral("Conversão de tipo inválida: o nó \"%1\" não é um TnTreeNode").arg(ANo->Text()));
    }
    Json Resultado = Json::object();
    Resultado["text"] = Texto(Node->Text());
    Resultado["icon"] = Texto(TnTreeViewSerializer::GetIconName(Node->ImageIndex()));
    Resultado["state"] = Json::object({{"opened", true}});
    if (const TnTreeLink* L = Node->TreeLink()) {
        Resultado["TreeLink"] = Link(L);
    }
    if (const TTreeNode* Filho = Node->getFirstChild()) {
        // Filhos refers into Resultado, whose members ordered_json keeps in a vector, so no member
        // may be added to Resultado while the loop runs. A leaf gets no "nodes" member at all.
        Json& Filhos = Resultado["nodes"] = Json::array();
        for (; Filho != nullptr; Filho = Filho->getNextSibling()) {
            Filhos.push_back(No(Filho));
        }
    }
    return Resultado;
}

void CarregarNo(TTreeNodes* ANodes, const Json& AObjeto, TTreeNode* APai);

// The node objects of AValor (an array of them, or one object) under APai.
void CarregarNos(TTreeNodes* ANodes, const Json& AValor, TTreeNode* APai) {
    if (AValor.is_array()) {
        for (const Json& Item : AValor) {
            CarregarNo(ANodes, Item, APai);
        }
    } else {
        CarregarNo(ANodes, AValor, APai);
    }
}

void CarregarNo(TTreeNodes* ANodes, const Json& AObjeto, TTreeNode* APai) {
    // An array element such as 5 or null adds no node, and its siblings still load.
    if (!AObjeto.is_object()) {
        return;
    }
    QString Valor;
    if (const Json* Text = nListViewSerializer::Membro(AObjeto, "text")) {
        nListViewSerializer::LerTexto(*Text, Valor);
    }
    TTreeNode* Node = ANodes->AddChild(APai, Valor);
    // Without a readable icon the node keeps the image index it was created with, not the fallback
    // 39.
    if (const Json* Icon = nListViewSerializer::Membro(AObjeto, "icon")) {
        if (nListViewSerializer::LerTexto(*Icon, Valor)) {
            Node->SetImageIndex(TnTreeViewSerializer::GetImageIndex(Valor));
        }
    }
    if (const Json* Nodes = nListViewSerializer::Membro(AObjeto, "nodes")) {
        CarregarNos(ANodes, *Nodes, Node);
    }
}
}  // namespace

QString TnTreeViewSerializer::TreeViewToJson(const TTreeView* ATreeView) {
    Json Documento = Json::array();
    for (const TTreeNode* Node = ATreeView->Items()->GetFirstNode(); Node != nullptr;
         Node = Node->getNextSibling()) {
        Documento.push_back(No(Node));
    }
    return nListViewSerializer::EscreverDocumento(Documento);
}

void TnTreeViewSerializer::LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson) {
    LoadTreeViewFromJson(ATreeView, AJson, true, nullptr);
}

void TnTreeViewSerializer::LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson,
                                                bool ALimparTreeView) {
    LoadTreeViewFromJson(ATreeView, AJson, ALimparTreeView, nullptr);
}

void TnTreeViewSerializer::LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson,
                                                bool ALimparTreeView, TTreeNode* ATreeNodePai) {
    // Parsed before the tree is touched, so an exception here leaves the old nodes in place.
    const Json Documento = nListViewSerializer::LerDocumento(AJson);
    TTreeNodes* Nodes = ATreeView->Items();
    Nodes->BeginUpdate();
    try {
        if (ALimparTreeView) {
            // Clear removes the nodes of this tree, so a parent node from it can only be passed
            // with ALimparTreeView false.
            Nodes->Clear();
        }
        if (!Documento.is_null()) {
            CarregarNos(Nodes, Documento, ATreeNodePai);
        }
    } catch (...) {
        // BeginUpdate has to be matched on the failure path too, or the tree would stay in its
        // update state; nodes added before the error remain.
        Nodes->EndUpdate();
        throw;
    }
    Nodes->EndUpdate();
}

QString TnTreeViewSerializer::GetIconName(Integer AIndex) {
    for (const TIcone& Icone : Icones) {
        if (Icone.Imagem == AIndex) {
            return QString::fromLatin1(Icone.Nome);
        }
    }
    return QString::fromLatin1(IconeOutro);
}

Integer TnTreeViewSerializer::GetImageIndex(const QString& AIconName) {
    for (const TIcone& Icone : Icones) {
        if (AIconName == QLatin1String(Icone.Nome)) {
            return Icone.Imagem;
        }
    }
    return ImagemOutra;
}

TnTipoMensagem TnTreeViewSerializer::GetTipoMensagem(Integer AImageIndex) {
    for (const TIcone& Icone : Icones) {
        if (Icone.Imagem == AImageIndex) {
            return Icone.Tipo;
        }
    }
    // An unknown index gets the same type as image 39, the index given to unknown names.
    return ntMsgConfirmacao;
}
