// Stands in for the tunnel program: listens on 127.0.0.1 at the port that starts its last
// argument ("3050:alvo"), answers every connection with its arguments, one per line, and runs
// until it is ended. Exit code 1 when the port cannot be taken.
#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    if (Args.isEmpty())
        return 2;
    bool Ok = false;
    const int Porta = Args.last().section(u':', 0, 0).toInt(&Ok);
    QTcpServer Servidor;
    if (!Ok || !Servidor.listen(QHostAddress::LocalHost, quint16(Porta)))
        return 1;
    QObject::connect(&Servidor, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* S = Servidor.nextPendingConnection()) {
            QObject::connect(S, &QTcpSocket::disconnected, S, &QObject::deleteLater);
            S->write((Args.join(u'\n') + u'\n').toUtf8());
            S->disconnectFromHost();
        }
    });
    return App.exec();
}
