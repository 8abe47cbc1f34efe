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
</TS>
