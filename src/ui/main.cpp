#include <QApplication>

#include "ui/kivo_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return kivo::ui::RunKivo(app);
}
