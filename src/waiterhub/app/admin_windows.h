#pragma once
// The main window's two administration buttons: "系统设置" opens the settings window (the device
// registry is loaded again after OK), "资料管理(&P)" the pad menu designer, or the online
// restaurant's set-up program tavoSETUP.bin when it lies in the program folder.
#include "main_window.h"
#include "waiterhub/service/gateway_core.h"

namespace orvanta::waiterhub::app {

void ConnectAdminWindows(MainWindow& window, service::GatewayCore& core);

}  // namespace orvanta::waiterhub::app
