// The JPEG writer: every page painted by the preview's page painter into a bitmap at the screen's
// resolution and saved as name_001.jpg, name_002.jpg... (numbered from 1 in each separator group).
#include <algorithm>
#include <memory>

#include "core/nUtilMini/Textos.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Jpeg.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPagePainter.h"

namespace {

constexpr Integer QualidadeJpeg = 80;

// Name with "_" + Numero put in front of its extension (at the end when it has none).
QString NomeNumerado(const QString& Nome, const QString& Numero) {
    const qsizetype Barra = std::max(Nome.lastIndexOf(QLatin1Char('/')), Nome.lastIndexOf(QLatin1Char('\\')));
    const qsizetype Ponto = Nome.lastIndexOf(QLatin1Char('.'));
    const qsizetype Corte = Ponto > Barra ? Ponto : Nome.size();
    return Nome.left(Corte) + QLatin1Char('_') + Numero + Nome.mid(Corte);
}

}  // namespace

TnrwExportJpeg::TnrwExportJpeg() : SeparadorArquivos(nrwExport::SeparadorGrupos) {
    SetDestino(std::make_unique<TBitmap>());
}

TnrwExportJpeg::~TnrwExportJpeg() {
    DesligarEventos();
}

QString TnrwExportJpeg::GetDesc() {
    return QStringLiteral("Jpeg (Uma foto de cada página)");
}

QString TnrwExportJpeg::GetExt() {
    return QStringLiteral("jpg");
}

TBitmap* TnrwExportJpeg::Bitmap() const {
    return dynamic_cast<TBitmap*>(Destino());
}

void TnrwExportJpeg::LigarEventos() {
    if (FPreview == nullptr) {
        return;
    }
    TnrwPagePainter& Pt = Painter();
    Pt.FOnIniciarPagina = MakeEvent(this, &TnrwExportJpeg::DimensionarBitmap);
    Pt.FOnFinalizarPagina = MakeEvent(this, &TnrwExportJpeg::SalvarFoto);
    FEventosLigados = true;
}

void TnrwExportJpeg::DesligarEventos() {
    if (!FEventosLigados || FPreview == nullptr) {
        return;
    }
    TnrwPagePainter& Pt = Painter();
    Pt.FOnIniciarPagina = nullptr;
    Pt.FOnFinalizarPagina = nullptr;
    FEventosLigados = false;
}

void TnrwExportJpeg::StartDocument() {
    LigarEventos();
}

void TnrwExportJpeg::FinishDocument() {
    TnrwExportBase::FinishDocument();
    DesligarEventos();
}

void TnrwExportJpeg::ExportPage() {
    TnrwExportBase::ExportPage();
    FCaptionPagina = SeparadorCaption();
    // With Separar, pages before the first separator have no document started: they are
    // pictures too, under the name without a caption.
    if (!FEventosLigados) {
        LigarEventos();
    }
    if (Bitmap() == nullptr) {
        SetDestino(std::make_unique<TBitmap>());
    }
    // Sized (white) before the painter clears and maps its canvas; the page event sizes again.
    DimensionarBitmap(nullptr);
    TnrwPagePainter& Pt = Painter();
    Pt.UseCanvas(Bitmap()->Canvas());
    try {
        Pv().PaintPage();
    } catch (...) {
        Pt.UseScreenCanvas();
        throw;
    }
    Pt.UseScreenCanvas();
}

void TnrwExportJpeg::DimensionarBitmap(TObject*) {
    TBitmap* B = Bitmap();
    if (B == nullptr || FPreview == nullptr) {
        return;
    }
    const double Ppi = ScreenPixelsPerInch();
    B->SetSize(Integer(rtl::Round(Ppi * Pv().PageWidth())) + 2,
               Integer(rtl::Round(Ppi * Pv().PageHeight())) + 2);
}

void TnrwExportJpeg::SalvarFoto(TObject*) {
    TBitmap* B = Bitmap();
    if (B == nullptr) {
        return;
    }
    // The group the walk put the page in, whatever caption painting left in the painter.
    SetSeparadorCaption(FCaptionPagina);
    const QString Base = FileNameCompleto();
    if (Base.isEmpty()) {
        return;  // no file name: nothing to write, the page stays in Bitmap()
    }
    const Integer Pagina = PageNumber();
    if (FSeparar && (!FGrupoIniciado || Base != FNomeGrupo)) {
        SeparadorAnteriorJpeg = FCaptionPagina;
        FNomeGrupo = Base;
        FGrupoIniciado = true;
        SeparadorArquivos = nrwExport::SeparadorGrupos;
        PageSepararDiminui = Pagina - 1;
    }
    const QString Numero = QStringLiteral("%1").arg(Pagina - PageSepararDiminui, 3, 10, QLatin1Char('0'));
    const QString Nome = NomeNumerado(Base, Numero);

    TJPEGImage Jpeg;
    Jpeg.SetCompressionQuality(QualidadeJpeg);
    Jpeg.Assign(B);
    Jpeg.SaveToFile(Nome);  // EFCreateError with the name when it cannot be written

    nUtilMini::ConcatenarComSeparador(ArquivosGerados(), Nome, SeparadorArquivos);
    SeparadorArquivos = QStringLiteral(";");

    SetDestino(std::make_unique<TBitmap>());
    // The painter must not keep the freed bitmap's canvas until it is put back.
    Painter().UseCanvas(Bitmap()->Canvas());
}
