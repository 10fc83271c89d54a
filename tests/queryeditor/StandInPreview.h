/*
 * Answers the preview interface from public fields that a test sets, and writes one-byte files in
 * place of real exports. Captions and PageAttributes are parallel lists by page, and neighbouring
 * pages with equal captions form one group, both when printing separated and when listing
 * captions. PrintReportTo leaves the paths it wrote in Gerados, which GetArquivosGerados returns
 * until the next print or export replaces or clears it. Calls records prints, exports and the end
 * of sending in order.
 */
#pragma once
// A report preview standing in for a generated report, as the export dialog sees it.
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "viewer/nrwPreview.h"

namespace testutil {

// A report as the dialog sees it: pages with separator captions and attributes; its exports
// write small files (one per separator value when separated, one per page for JPEG).
class TStandInPreview : public IReportPreview {
public:
    QString Titulo = QStringLiteral("Vendas_por.mes");
    QString Atributos = QStringLiteral("{\"Rel\":\"todo\"}");
    // One entry per page.
    QStringList Captions;
    QStringList PageAttributes;
    QString Temp;
    QString Gerados;
    QStringList Calls;

    QString GetTitulo() override { return Titulo; }
    QString GetAtributos() override { return Atributos; }
    bool SupportsExportType(TnrwExportType) override { return true; }
    QString GetTempPath(const QString&, TnrwTempMode) override { return Temp; }
    bool PrintReportTo(TnrwExportType T, const QString& File, bool Separar, Integer, Integer, bool) override {
        Calls << QStringLiteral("PrintReportTo %1 %2").arg(T).arg(Separar);
        Gerados.clear();
        const QFileInfo Info(File);
        const QString Stem = Info.absolutePath() + u'/' + Info.completeBaseName();
        QStringList Groups;
        if (!Separar) {
            Write(File);
            Groups << File;
        } else {
            QString Last;
            QStringList Group;
            Integer Page = 0;
            for (const QString& C : Captions) {
                // Groups follow runs, not distinct values: captions A, B, A close three groups.
                // The empty check keeps the first page from closing a group before one exists.
                if (C != Last && !Group.isEmpty()) {
                    Groups << Group.join(u';');
                    Group.clear();
                    Page = 0;
                }
                Last = C;
                ++Page;
                if (T == nrwexJpeg) {
                    // Pages count from 1 within a group: captions A, A, B for rel.jpg give
                    // relA_001.jpg;relA_002.jpg, then the separator and relB_001.jpg.
                    Group << Stem + C + QStringLiteral("_%1.jpg").arg(Page, 3, 10, QChar(u'0'));
                } else if (Group.isEmpty()) {
                    Group << Stem + C + u'.' + Info.suffix();
                }
                Write(Group.last());
            }
            if (!Group.isEmpty()) {
                Groups << Group.join(u';');
            }
        }
        Gerados = Groups.join(QStringLiteral("{__Separador__}"));
        return true;
    }
    QString GetArquivosGerados() override { return Gerados; }
    TCustomForm* GetForm() override { return nullptr; }
    QString ListaSeparadoresCaption(QString& A, const QString&, bool) override {
        QStringList C;
        QStringList At;
        QString Last;
        for (qsizetype I = 0; I < Captions.size(); ++I) {
            // The index test lets an empty first caption through, since Last starts empty as well.
            if (I == 0 || Captions[I] != Last) {
                C << Captions[I];
                // value() gives an empty string past the end, so both lists keep the same length.
                At << PageAttributes.value(I);
            }
            Last = Captions[I];
        }
        A = At.join(QStringLiteral("{__Separador__}"));
        return C.join(u';');
    }
    bool ExportReport(const QString& File, const QString&, bool) override {
        Calls << QStringLiteral("ExportReport");
        Write(File);
        Gerados.clear();
        return true;
    }
    void SendingFinished() override { Calls << QStringLiteral("SendingFinished"); }
    QString GetFileName() override { return QString(); }

private:
    static void Write(const QString& File) {
        QFile F(File);
        F.open(QIODevice::WriteOnly);
        F.write("x");
    }
};

}  // namespace testutil
