#include <algorithm>
#include <exception>

#include "core/nUtilMini/Textos.h"
#include "platform/rtl/Exceptions.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPageStore.h"

// The report copied page by page into a second page store (the destination preview's) and saved
// as a .nhz of its own. Every payload an item points to is carried into the copy's part 3 byte
// for byte and the item's offset replaced, so the copy reads back as the source does. An item
// whose payload lies outside the source's part 3 or over the store's cap is left out of the
// copy. Without a file name nothing is saved.

namespace {
// Bytes moved from part 3 to part 3 at a time.
constexpr Int64 BlocoCopia = 64 * 1024;
}  // namespace

TnrwExportNHZ::TnrwExportNHZ() {
    // Only a second page store: no owner, no parent, never painted (IsPrinting).
    auto Copia = std::make_unique<TnrwPreviewLocal>(nullptr);
    Copia->IsPrinting = true;
    FDestino = std::move(Copia);
}

TnrwExportNHZ::~TnrwExportNHZ() = default;

QString TnrwExportNHZ::GetDesc() {
    return QStringLiteral("Pemtor separado");
}

QString TnrwExportNHZ::GetExt() {
    return QStringLiteral("nhz");
}

TnrwPreviewLocal* TnrwExportNHZ::PreviewDest() const {
    return dynamic_cast<TnrwPreviewLocal*>(FDestino.get());
}

bool TnrwExportNHZ::CopiarConteudo(Int64& Start, Integer Length, Integer Cap) {
    TnrwPreviewLocal* Copia = PreviewDest();
    if (Copia == nullptr) {
        return false;
    }
    const TnrwFilePtr Origem = Store().pTempFile();
    const TnrwFilePtr Destino = Copia->Store().pTempFile();
    if (Origem == nullptr || !Origem->StreamBinary || Destino == nullptr || !Destino->StreamBinary) {
        return false;
    }
    try {
        TmyFileStream& De = *Origem->StreamBinary;
        TmyFileStream& Para = *Destino->StreamBinary;
        const Int64 Tamanho = De.Size();
        if (Length < 0 || Length > Cap || Start < 0 || Start > Tamanho || Length > Tamanho - Start) {
            return false;  // damaged: the page walk's own reads have said so where they read it
        }
        const Int64 Novo = Para.Seek(0, soEnd);
        QByteArray Bloco(static_cast<qsizetype>(std::min<Int64>(Length, BlocoCopia)), Qt::Uninitialized);
        for (Int64 Feito = 0; Feito < Length;) {
            const Int64 N = std::min<Int64>(Length - Feito, BlocoCopia);
            De.Seek(Start + Feito, soBeginning);
            De.ReadBuffer(Bloco.data(), N);
            Para.Seek(0, soEnd);
            Para.WriteBuffer(Bloco.constData(), N);
            Feito += N;
        }
        Start = Novo;
        return true;
    } catch (const std::exception& E) {
        if (Copia->Store().OnErro) {
            Copia->Store().OnErro(E);
        } else {
            nDialogs::nShowException(E);
        }
        return false;
    }
}

bool TnrwExportNHZ::CopiarImagem(Int64& Start, Integer Length) {
    const std::pair<Int64, Integer> Chave{Start, Length};
    const auto Achado = std::find_if(FImagensCopiadas.begin(), FImagensCopiadas.end(),
                                     [&Chave](const auto& Par) { return Par.first == Chave; });
    if (Achado != FImagensCopiadas.end()) {
        Start = Achado->second;
        return true;
    }
    if (!CopiarConteudo(Start, Length, TnrwPageStore::MaxImageLength)) {
        return false;
    }
    FImagensCopiadas.emplace_back(Chave, Start);
    return true;
}

void TnrwExportNHZ::StartDocument() {
    TnrwPreviewLocal* Copia = PreviewDest();
    FGlobal.SetPageCount(0);
    FItensCopiados = 0;
    FImagensCopiadas.clear();
    FCopiaAberta = false;
    if (Copia == nullptr) {
        return;
    }
    // The copy's errors go where the source's go.
    Copia->Store().OnErro = Store().OnErro;
    FCopiaAberta = Copia->Store().BeginTemp(QString(), nrwTempOptional);
}

void TnrwExportNHZ::StartPage() {
    FItensCopiados = 0;
    if (!FCopiaAberta) {
        return;
    }
    const TnrwPageRecord& Fonte = Store().rPageData;
    FGlobal.SetPageCount(FGlobal.PageCount() + 1);
    FPaginaCopia.Clear();
    FPaginaCopia.SetPageType(nrwPagePage);
    FPaginaCopia.SetPageNumber(FGlobal.PageCount());
    FPaginaCopia.SetFirstObject(Fonte.FirstObject());
    FPaginaCopia.SetNumberOfObjects(Fonte.NumberOfObjects());
    FPaginaCopia.SetGridX(Fonte.GridX());
    FPaginaCopia.SetGridY(Fonte.GridY());
    PreviewDest()->Store().BeginPage(FPaginaCopia);
}

void TnrwExportNHZ::AfterItem() {
    if (!FCopiaAberta) {
        return;
    }
    TnrwItemRecord Item = Store().rItemData;
    constexpr Integer Texto = TnrwPageStore::MaxTextLength;
    bool Ok = true;
    Int64 Inicio = 0;
    switch (Item.ItemType()) {
        case nrwItemLabel:
            Inicio = Item.LabelStart();
            Ok = CopiarConteudo(Inicio, Item.LabelLength(), Texto);
            Item.SetLabelStart(Inicio);
            break;
        case nrwItemFont:
        case nrwItemBarcodeFont:
            // No name: the previous font's name stays, nothing to carry.
            if (Item.FontLength() > 0) {
                Inicio = Item.FontStart();
                Ok = CopiarConteudo(Inicio, Item.FontLength(), Texto);
                Item.SetFontStart(Inicio);
            }
            break;
        case nrwItemAngle:
            Inicio = Item.AngleStart();
            Ok = CopiarConteudo(Inicio, Item.AngleLength(), Texto);
            Item.SetAngleStart(Inicio);
            break;
        case nrwItemImage:
            Inicio = Item.ImageStart();
            Ok = CopiarImagem(Inicio, Item.ImageLength());
            Item.SetImageStart(Inicio);
            break;
        case nrwItemBarcode:
            Inicio = Item.ImageStart();
            Ok = CopiarConteudo(Inicio, Item.ImageLength(), TnrwPageStore::MaxBarCodeLength);
            Item.SetImageStart(Inicio);
            break;
        case nrwItemGrafico:
            Inicio = Item.ImageStart();
            Ok = CopiarConteudo(Inicio, Item.ImageLength(), TnrwPageStore::MaxGraficoLength);
            Item.SetImageStart(Inicio);
            break;
        case nrwItemCaption: {
            Inicio = Item.CaptionStart();
            Int64 Atributos = Item.AtributosStart();
            Ok = CopiarConteudo(Inicio, Item.CaptionLength(), Texto) &&
                 CopiarConteudo(Atributos, Item.AtributosLength(), Texto);
            Item.SetCaptionStart(Inicio);
            Item.SetAtributosStart(Atributos);
            break;
        }
        case nrwItemRichText:
            Inicio = Item.RichTextImageStart();
            Ok = CopiarImagem(Inicio, Item.RichTextImageLength());
            Item.SetRichTextImageStart(Inicio);
            break;
        case nrwItemTextRichText:
            Inicio = Item.TextRichTextTextStart();
            Ok = CopiarConteudo(Inicio, Item.TextRichTextTextLength(), Texto);
            Item.SetTextRichTextTextStart(Inicio);
            break;
        case nrwItemCertificateInfo:
            Inicio = Item.CertificateStart();
            Ok = CopiarConteudo(Inicio, Item.CertificateLengt(), Texto);
            Item.SetCertificateStart(Inicio);
            break;
        default:
            break;  // shapes and unknown kinds point to nothing
    }
    // An item whose payload did not come across is left out rather than saved pointing into
    // the source's part 3.
    if (Ok && PreviewDest()->Store().SaveItem(Item)) {
        ++FItensCopiados;
    }
}

void TnrwExportNHZ::FinishPage() {
    if (!FCopiaAberta) {
        return;
    }
    // Items left out (unreadable, or never reached) are not counted.
    FPaginaCopia.SetNumberOfObjects(FItensCopiados);
    PreviewDest()->Store().EndPage(FPaginaCopia);
}

void TnrwExportNHZ::FinishDocument() {
    TnrwExportBase::FinishDocument();
    if (!FCopiaAberta) {
        return;
    }
    FCopiaAberta = false;
    FImagensCopiadas.clear();
    TnrwPreviewLocal& Copia = *PreviewDest();
    TnrwPageStore& S = Copia.Store();
    S.SaveGlobalData(FGlobal);
    S.CloseTemp();
    const QString Nome = FileNameCompleto();
    if (!Nome.isEmpty() && S.OpenTemp()) {
        nUtilMini::ConcatenarComSeparador(ArquivosGerados(), Nome, nrwExport::SeparadorGrupos);
        try {
            Copia.ExportReport(Nome, QString(), true);
        } catch (...) {
            S.EndTemp();
            throw;
        }
    }
    // The copy's parts are not needed once packed (nor without a file to pack them into).
    S.EndTemp();
    // The source's error handler is not kept past the run.
    S.OnErro = [](const std::exception& E) { nDialogs::nShowException(E); };
}
