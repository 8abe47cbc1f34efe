<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>FrmIpcBatch</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConnectSucceed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NoChannelService</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ExceedConnLimit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AuthFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConnectTimeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DisconnectSucceed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MasterDisconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AbnormalDisconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceUpgrading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InfraredLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WhiteLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DualLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photoresistor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SceneBrightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmIpcBatchClass</name>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IPCUpgradeWorker</name>
    <message>
        <source>FirmUpRequest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FirmUpRequestFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RequestUploadData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StartUploadDataFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StartUploadData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UploadSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VerifyDataFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RequestBurnData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BurnRequestFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StartBurnData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BurnStep %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BurnFinish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BurnFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import%1Request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import%1RequestFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IPCWorker</name>
    <message>
        <source>SetOSDSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetOSDFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetIPSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetIPFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetQwtSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetQwtFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetAudioSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetAudioFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetVideoSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetVideoFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetImageSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetImageFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetLampSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetLampFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetSystemSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetSystemFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetUserSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetUserFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SyncTimeSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SyncTimeFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RebootDeviceSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RebootDeviceFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ResetDeviceSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ResetDeviceFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ClearCustomSuccess</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ClearCustomFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FileVersionInvalid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QUIWidget</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmAccountClass</name>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmAudioClass</name>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Input Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Output Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmDevLoginClass</name>
    <message>
        <source>Device Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password must not be empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmFullNetcomClass</name>
    <message>
        <source>Full Netcom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Adaptive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmIPAdressClass</name>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Static IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Gateway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Subnet Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Gateway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Domain Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address and Gateway Conflict! </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmImageClass</name>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmLampClass</name>
    <message>
        <source>Lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lamp Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InfraredLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WhiteLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DualLight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day Night Switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photoresistor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SceneBrightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmOSDClass</name>
    <message>
        <source>OSD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12-hour clock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24-hour clock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmSysSettingsClass</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply Immediately</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Living Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware Acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply After Reboot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnect Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmSystemClass</name>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timezone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note: leave blank to use the app default value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmUserLoginClass</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserName</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name and password must not be empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrmVideoClass</name>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Stream Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AppDefault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub Stream Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoding Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock As Default Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
