// vellium-register [/u] [path-to-libVellium.so]
//
// Loads the library and calls its DllRegisterServer (or, with /u,
// DllUnregisterServer), which write (or remove) its classes in the
// registry file of the running user. Without a path it takes the
// libVellium.so beside this command. Exit status: 0 done, 1 wrong
// arguments, 3 the library cannot be loaded, 4 it lacks the entry point,
// 5 the entry point failed.

#include "platform/com.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    bool unregister = false;
    QString path;
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        if (arg.compare(QLatin1String("/u"), Qt::CaseInsensitive) == 0) {
            unregister = true;
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            err << "用法：vellium-register [/u] [libVellium.so 的路径]\n";
            return 1;
        }
    }
    if (path.isEmpty())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libVellium.so"));
    // The registration records the path the library was loaded from, so it
    // must not depend on the folder this command ran in.
    path = QFileInfo(path).absoluteFilePath();

    QLibrary library(path);
    if (!QFileInfo(path).isFile() || !library.load()) {
        err << "vellium-register: 无法加载 " << path << "：" << library.errorString() << "\n";
        return 3;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<platform::com::HRESULT (*)()>(library.resolve(entry));
    if (!function) {
        err << "vellium-register: " << path << " 中找不到入口点 " << entry << "\n";
        return 4;
    }
    const platform::com::HRESULT hr = function();
    if (platform::com::failed(hr)) {
        err << "vellium-register: " << path << " 中的 " << entry << " 失败，错误代码 0x"
            << QString::number(quint32(hr), 16).toUpper() << "（" << platform::com::errorDescription(hr) << "）\n";
        return 5;
    }
    out << path << " 中的 " << entry << " 已成功（" << platform::com::registryPath() << "）。\n";
    return 0;
}
