#pragma once
#include <QMainWindow>

class QMdiArea;

namespace pelora {

// The multiple-document main window every module window opens in.
class frmMainten : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMainten(QWidget *parent = nullptr);
    ~frmMainten() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The open main window, if any; module windows centre themselves on it.
    static frmMainten *instance();

private:
    QMdiArea *m_mdi;
};

} // namespace pelora
