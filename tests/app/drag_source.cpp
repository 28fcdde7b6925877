// A window that starts one drag when the mouse is pressed in it and prints what the drop target made of it: "copy"
// when the drop was taken, "ignore" when it was refused. It keeps running until it is ended, since the target reads
// the dropped data from it after the drop, as it would from a file manager. Run as:
//   drag_source --text TEXT     drags a piece of text
//   drag_source PATH...         drags the addresses of files or folders, in that order
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QStringList arguments) : arguments_(std::move(arguments)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *dragged = new QMimeData;
        if (arguments_.size() == 2 && arguments_.front() == QStringLiteral("--text")) {
            dragged->setText(arguments_.back());
        } else {
            QList<QUrl> addresses;
            for (const QString &path : arguments_)
                addresses.append(QUrl::fromLocalFile(path));
            dragged->setUrls(addresses);
        }
        auto *drag = new QDrag(this);
        drag->setMimeData(dragged);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "copy" : "ignore");
        std::fflush(stdout);
    }

private:
    QStringList arguments_;
};

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    DragSource source(arguments);
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(0, 0, 120, 80);
    source.show();
    return QApplication::exec();
}
