#pragma once
#include <QIcon>

class QApplication;

namespace pelora {

// Program name, Qt's own texts in Chinese, fonts ("宋体" of the forms maps
// to an installed Ming face) and the icon, once at start.
void setupApplication(QApplication &app);

// The program icon, drawn rather than shipped as a picture file.
QIcon programIcon();
// The small marker the sign-in window puts beside the focused field.
QPixmap focusMarkerPixmap();

} // namespace pelora
