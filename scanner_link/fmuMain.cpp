#include "scanner_link/fmuMain.h"

TfmMain* fmMain = nullptr;

TfmMain::TfmMain() : ui::Form("fmMain") {
    Caption("Тест: драйвер сканера штрих-кода");
    GroupBox1.Caption("Настройки драйвера :");
    chkDataEventEnabled.Caption("Разрешить сообщения");
    chkAutoDisable.Caption("Автоотключение");
    edtDataCount.ReadOnly(true);
    edtEventNumber.ReadOnly(true);
    GroupBox2.Caption("Данные, полученные из драйвера сканера штрих-кода:");
    Answer.ReadOnly(true);
    edtTrack1.ReadOnly(true);
    edtTrack2.ReadOnly(true);
    edtTrack3.ReadOnly(true);
    edtDeviceDescription.ReadOnly(true);
    edtPortNumber.ReadOnly(true);
    edtDeviceName.ReadOnly(true);
    edtResultCode.ReadOnly(true);
    edtResultDescription.ReadOnly(true);
    Label1.Caption("Какую дорожку магн.\rкарты использовать?");
    Edit4.Text("2");
    Edit4.ReadOnly(true);
    chbPageEnabled.Caption("Страница свойств");
    chkLockDevices.Caption("Блокировать ЛУ");
    btnDevices.Caption("Работа с ЛУ");
    chkDeviceEnabled.Caption("Устройство включено");
    btnProperties.Caption("Настройка свойств");
    btnClose.Caption("Закрыть");
    btnClose.Cancel(true);
    btnAbout.Caption("О программе");
    btnAbout.Visible(false);
    Timer.Enabled(false);
    Timer.Interval(1000);
}
