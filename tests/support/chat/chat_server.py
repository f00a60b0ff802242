#!/usr/bin/python3
"""Loopback chat peer for the tests.

Serves the chat envelope over WebSocket on 127.0.0.1 (ws, or wss with
--cert/--key), port 0 unless --port is given; prints the port, then one JSON
line per event: "handshake" (path, headers in order, whether the sign
checks out), "frame" (each envelope received, its payload as JSON and its
bytes in hex), "closed", and "done" after each command. Commands are JSON
lines on stdin (see run_command). State survives a restart.
"""

import argparse
import asyncio
import hashlib
import json
import sys
import time

import websockets
from google.protobuf import json_format

MODULES = {}


def load_modules(folder):
    import glob
    import importlib
    import os
    sys.path.insert(0, folder)
    for path in sorted(glob.glob(os.path.join(folder, "*_pb2.py"))):
        module = importlib.import_module(os.path.basename(path)[:-3])
        for name, descriptor in module.DESCRIPTOR.message_types_by_name.items():
            MODULES[name] = getattr(module, name)


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def emit(event, **fields):
    fields["event"] = event
    sys.stdout.write(json.dumps(fields, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def envelope(msg_id, payload, req_id=0):
    net = MODULES["NetMsg"]()
    net.msgId = msg_id
    net.msgData = payload if isinstance(payload, bytes) else payload.SerializeToString()
    net.reqId = req_id
    return net.SerializeToString()


def build(msg_id, fields):
    message = MODULES[msg_id]()
    json_format.ParseDict(fields or {}, message)
    return message


class Server:
    def __init__(self, args):
        self.args = args
        self.port = args.port
        self.secret = args.secret
        self.connections = {}  # id -> (websocket, role id)
        self.next_connection = 0
        self.next_message_id = 1000
        self.members = {}  # channel id -> set of connection ids
        self.held = set()  # request names not answered
        self.doubled = set()  # request names answered twice
        self.reject_status = 0
        self.history = {}  # channel id -> list of MessageInfo (dicts)
        self.server = None
        self.config_text = args.config
        self.login_pushes = True
        self.init_push = {}  # InitPush fields sent after each login
        self.refused = {}  # request name -> (code, message) answered as a failure
        self.next_group = 0
        # Relations, keyed by user id.
        self.users = {}  # user id -> profile fields seeded by "users"
        self.friends = {}  # user id -> {friend id -> {"createAt", "gameExtra"}}
        self.applies = []  # pending applications: {"fromId", "toId", "reason", "gameExtra", "sendTime"}
        self.blocks = {}  # user id -> [blocked ids], in the order blocked
        self.outbox = []  # (user id, push name, message) sent after the answer
        self.read_marks = {}  # (role, channel id) -> message id of the last read

    # -- WebSocket side -------------------------------------------------
    async def process_request(self, path, headers):
        items = list(headers.raw_items())
        values = dict(items)
        sign_ok = False
        if all(k in values for k in ("appId", "roleId", "signTime", "sign")):
            expected = md5(md5(values["appId"] + values["roleId"]) + values["signTime"] + self.secret)
            sign_ok = expected == values["sign"]
        emit("handshake", path=path, headers=items, signOk=sign_ok)
        if self.reject_status:
            return self.reject_status, [], b"rejected\n"
        if not sign_ok:
            return 401, [], b"bad sign\n"
        return None

    async def handle(self, websocket, path=None):
        self.next_connection += 1
        conn = self.next_connection
        role = websocket.request_headers.get("roleId", "0")
        self.connections[conn] = (websocket, role)
        emit("open", conn=conn, role=role)
        try:
            if self.login_pushes:
                login = build("LoginResultPush", {"result": {"success": True}, "appId": int(self.args.app_id),
                                                  "uid": str(role), "clientId": "client-%d" % conn})
                await websocket.send(envelope("LoginResultPush", login))
                await websocket.send(envelope("InitPush", build("InitPush", self.init_push)))
            async for data in websocket:
                if isinstance(data, str):
                    data = data.encode("utf-8")
                await self.on_frame(conn, data)
        except websockets.ConnectionClosed:
            pass
        finally:
            self.connections.pop(conn, None)
            for members in self.members.values():
                members.discard(conn)
            code = websocket.close_code
            emit("closed", conn=conn, code=code)

    async def on_frame(self, conn, data):
        net = MODULES["NetMsg"]()
        try:
            net.ParseFromString(data)
            payload = MODULES[net.msgId]() if net.msgId in MODULES else None
            if payload is not None:
                payload.ParseFromString(net.msgData)
        except Exception as error:  # a frame we cannot read is reported, not answered
            emit("frame", conn=conn, hex=data.hex(), error=str(error))
            return
        emit("frame", conn=conn, msgId=net.msgId, reqId=net.reqId, hex=data.hex(),
             payload=json_format.MessageToDict(payload) if payload is not None else None)
        if net.msgId in self.held:
            return
        answer = self.answer(conn, net.msgId, payload)
        if answer is None:
            return
        name, message = answer
        frame = envelope(name, message, net.reqId)
        websocket = self.connections[conn][0]
        await websocket.send(frame)
        if net.msgId in self.doubled:
            await websocket.send(frame)
        if net.msgId == "SendMessageReq" and message.result.success:
            await self.fan_out(conn, payload, message)
        if net.msgId == "BatchSendMessageReq" and message.result.success:
            await self.fan_out_batch(conn, payload, message)
        await self.flush_pushes()

    def answer(self, conn, name, req):
        ok = {"success": True}
        if name in self.refused:
            code, message = self.refused[name]
            answer_name = name[:-3] + "Ret"
            return answer_name, build(answer_name, {"result": {"success": False, "opCode": code, "extraMsg": message}})
        if name == "CreateGroupReq":
            self.next_group += 1
            channel = "G%s_%d" % (self.args.app_id, self.next_group)
            self.members.setdefault(channel, set()).add(conn)
            owner = self.connections[conn][1]
            return "CreateGroupRet", build("CreateGroupRet", {"result": ok, "channelData": {
                "channelBase": {"channelType": -2, "channelId": channel}, "name": req.name,
                "group": {"owner": str(owner), "status": 0}}})
        if name == "ModifyChannelBaseInfoReq":
            return "ModifyChannelBaseInfoRet", build("ModifyChannelBaseInfoRet", {
                "result": ok, "channelBase": json_format.MessageToDict(req.channelBase)})
        if name == "ModifyGroupMemberReq":
            return "ModifyGroupMemberRet", build("ModifyGroupMemberRet", {
                "result": ok, "channelBase": json_format.MessageToDict(req.channelBase)})
        if name == "ConfigReq":
            return "ConfigRet", build("ConfigRet", {"result": ok, "config": self.config_text})
        if name == "JoinChannelReq":
            results = []
            for want in req.joinReqList:
                channel = want.channelId if want.HasField("channelId") else "C%d_%d" % (want.channelType, want.channelType)
                self.members.setdefault(channel, set()).add(conn)
                results.append({"result": ok, "channelType": want.channelType, "channelId": channel})
            return "JoinChannelRet", build("JoinChannelRet", {"joinResultList": results})
        if name == "ExitChannelReq":
            results = []
            for channel in req.channelList:
                self.members.get(channel.channelId, set()).discard(conn)
                results.append({"result": ok, "channelType": channel.channelType, "channelId": channel.channelId})
            return "ExitChannelRet", build("ExitChannelRet", {"channelList": results})
        if name == "HistoryMsgIdReq":
            lists = []
            for channel in req.channelMsgIdMap:
                ids = [m["serverPart"]["messageId"] for m in self.history.get(channel, [])]
                mark = self.read_marks.get((self.connections[conn][1], channel), -1)
                lists.append({"result": ok, "channelId": channel, "msgIdList": ids, "readMark": str(mark)})
            return "HistoryMsgIdRet", build("HistoryMsgIdRet", {"channelMsgList": lists})
        if name == "HistoryMsgReq":
            wanted = set(str(i) for i in req.msgIdList)
            found = [m for ms in self.history.values() for m in ms if str(m["serverPart"]["messageId"]) in wanted]
            senders = {str(m["commonPart"].get("senderUserId", "0")): {"userId": str(m["commonPart"].get("senderUserId", "0"))}
                       for m in found}
            return "HistoryMsgRet", build("HistoryMsgRet", {"result": ok, "msgList": found, "sendUserMap": senders})
        if name == "SendMessageReq":
            self.next_message_id += 1
            return "SendMessageRet", build("SendMessageRet", {"result": ok, "serverPart": {
                "messageId": str(self.next_message_id), "serverTime": "1700000000000"}})
        if name == "BatchSendMessageReq":
            ids, parts = [], []
            for receiver in req.receiveList:
                self.next_message_id += 1
                ids.append(str(receiver.receiverId))
                parts.append({"messageId": str(self.next_message_id), "serverTime": "1700000000000"})
            return "BatchSendMessageRet", build("BatchSendMessageRet", {"result": ok, "successList": ids,
                                                                        "serverPart": parts})
        if name == "WSPingReq":
            return "WSPingRet", build("WSPingRet", {"appId": req.appId, "userId": str(req.userId),
                                                    "pongTime": str(req.pingTime)})
        if name == "SetChannelReadMarkReq":
            role = self.connections[conn][1]
            for channel, mark in req.channelReadMarkMap.items():
                self.read_marks[(role, channel)] = mark
            return "SetChannelReadMarkRet", build("SetChannelReadMarkRet", {})
        if name == "UpdateUserInfoReq":
            return "UpdateUserInfoRet", build("UpdateUserInfoRet", {"result": ok, "userId": str(req.userInfo.userId)})
        if name == "MessageReportReq":
            self.reports_left = max(getattr(self, "reports_left", 3) - 1, 0)
            return "MessageReportRet", build("MessageReportRet", {"result": ok, "remainTimes": str(self.reports_left)})
        if name == "ReportRemainReq":
            return "ReportRemainRet", build("ReportRemainRet", {"result": ok, "remainTimes": "3"})
        if name == "UserInfoReq":
            results = [{"result": ok, "userId": str(uid), "userInfo": self.profile(uid)} for uid in req.userIdList]
            return "UserInfoRet", build("UserInfoRet", {"resultList": results})
        return self.relation_answer(name, req)

    # -- relations --------------------------------------------------------
    def profile(self, uid):
        fields = {"userId": str(uid), "userName": "user%d" % uid}
        fields.update(self.users.get(int(uid), {}))
        return fields

    def sender(self, uid):
        return {"userId": str(uid), "userInfo": self.profile(uid)}

    def push_to(self, uid, name, fields):
        self.outbox.append((int(uid), name, build(name, fields)))

    async def flush_pushes(self):
        pending, self.outbox = self.outbox, []
        for uid, name, message in pending:
            for ws, role in list(self.connections.values()):
                if str(role) == str(uid):
                    await ws.send(envelope(name, message))

    def apply_fields(self, apply, other):
        fields = {"appId": int(self.args.app_id), "fromId": str(apply["fromId"]), "toId": str(apply["toId"]),
                  "reason": apply["reason"], "sendTime": str(apply["sendTime"]), "otherInfo": self.sender(other)}
        if apply["gameExtra"] is not None:
            fields["gameExtra"] = apply["gameExtra"]
        return fields

    def befriend(self, a, b):
        now = int(time.time() * 1000)
        self.friends.setdefault(a, {})[b] = {"createAt": now, "gameExtra": None}
        self.friends.setdefault(b, {})[a] = {"createAt": now, "gameExtra": None}
        self.push_to(a, "FriendPush", {"appId": int(self.args.app_id), "friendId": str(b), "isAdd": True,
                                       "friendInfo": self.sender(b)})
        self.push_to(b, "FriendPush", {"appId": int(self.args.app_id), "friendId": str(a), "isAdd": True,
                                       "friendInfo": self.sender(a)})

    def relation_answer(self, name, req):
        ok = {"success": True}
        if name == "SendFriApplyReq":
            source, target = req.userId, req.toId
            self.applies = [a for a in self.applies if not (a["fromId"] == source and a["toId"] == target)]
            apply = {"fromId": source, "toId": target, "reason": req.reason, "sendTime": int(time.time() * 1000),
                     "gameExtra": req.gameExtra if req.HasField("gameExtra") else None}
            self.applies.append(apply)
            self.push_to(target, "FriApply", self.apply_fields(apply, source))
            return "SendFriApplyRet", build("SendFriApplyRet", {"result": ok})
        if name == "FriApplyListReq":
            uid = req.userId
            received = [self.apply_fields(a, a["fromId"]) for a in self.applies if a["toId"] == uid]
            sent = [self.apply_fields(a, a["toId"]) for a in self.applies if a["fromId"] == uid]
            return "FriApplyListRet", build("FriApplyListRet", {"result": ok, "sendApplies": sent,
                                                                "receiveApplies": received})
        if name == "DealFriApplyReq":
            uid, source = req.userId, req.fromId
            found = [a for a in self.applies if a["fromId"] == source and a["toId"] == uid]
            if not found:
                # Withdrawn, or already dealt with.
                return "DealFriApplyRet", build("DealFriApplyRet", {"result": {"success": False, "opCode": -803}})
            self.applies = [a for a in self.applies if a not in found]
            if req.status == 0:
                self.befriend(uid, source)
            return "DealFriApplyRet", build("DealFriApplyRet", {"result": ok})
        if name == "FriendListReq":
            entries = []
            for friend, entry in self.friends.get(req.userId, {}).items():
                fields = {"friendId": str(friend), "createAt": str(entry["createAt"])}
                if entry["gameExtra"] is not None:
                    fields["gameExtra"] = entry["gameExtra"]
                entries.append(fields)
            return "FriendListRet", build("FriendListRet", {"result": ok, "friends": entries})
        if name == "DeleteFriendReq":
            uid, other = req.userId, req.friendId
            self.friends.get(uid, {}).pop(other, None)
            if self.friends.get(other, {}).pop(uid, None) is not None:
                self.push_to(other, "FriendPush", {"appId": int(self.args.app_id), "friendId": str(uid),
                                                   "isAdd": False, "friendInfo": self.sender(uid)})
            return "DeleteFriendRet", build("DeleteFriendRet", {"result": ok})
        if name == "SetFriendExtraReq":
            entry = self.friends.get(req.userId, {}).get(req.friendId)
            if entry is None:
                return "SetFriendExtraRet", build("SetFriendExtraRet", {"result": {"success": False, "opCode": -1}})
            entry["gameExtra"] = req.gameExtra
            return "SetFriendExtraRet", build("SetFriendExtraRet", {"result": ok})
        if name == "BlockListReq":
            blocks = self.blocks.get(req.userId, [])
            return "BlockListRet", build("BlockListRet", {"result": ok, "appId": req.appId, "userId": str(req.userId),
                                                          "blocks": [str(b) for b in blocks]})
        if name == "BlockActionReq":
            blocks = self.blocks.setdefault(req.userId, [])
            for blocked in req.blocks:
                if req.isAdd and blocked not in blocks:
                    blocks.append(blocked)
                elif not req.isAdd and blocked in blocks:
                    blocks.remove(blocked)
            return "BlockActionRet", build("BlockActionRet", {"result": ok})
        if name == "UserSearchReq":
            # A user matches by id or by a part of the name, on the servers asked (all when none).
            key = req.key.strip()
            known = set(self.users) | {int(role) for _, role in self.connections.values() if str(role).isdigit()}
            found = []
            for uid in sorted(known):
                fields = self.profile(uid)
                if req.serverIds and int(fields.get("serverId", 0)) not in req.serverIds:
                    continue
                if key == str(uid) or (key and key in fields["userName"]):
                    found.append(self.sender(uid))
            return "UserSearchRet", build("UserSearchRet", {"result": ok, "users": found})
        return None

    async def fan_out(self, conn, req, ret):
        info = {"commonPart": json_format.MessageToDict(req.commonPart),
                "serverPart": json_format.MessageToDict(ret.serverPart)}
        channel = req.commonPart.channelId
        self.history.setdefault(channel, []).append(info)
        push = build("NewMessagePush", {"messageInfo": info})
        targets = set(self.members.get(channel, set()))
        # A private message also reaches its receiver, joined or not.
        if req.commonPart.receiverId:
            targets |= {c for c, (_, role) in self.connections.items() if role == str(req.commonPart.receiverId)}
        for other in targets:
            if other != conn and other in self.connections:
                await self.connections[other][0].send(envelope("NewMessagePush", push))

    async def fan_out_batch(self, conn, req, ret):
        # One private message per receiver, as if each had been sent alone.
        common = json_format.MessageToDict(req)
        common.pop("receiveList", None)
        for receiver, part in zip(req.receiveList, ret.serverPart):
            one = MODULES["SendMessageReq"]()
            json_format.ParseDict({"commonPart": dict(common, channelId=receiver.channelId,
                                                      receiverId=str(receiver.receiverId))}, one)
            one_ret = MODULES["SendMessageRet"]()
            one_ret.serverPart.CopyFrom(part)
            await self.fan_out(conn, one, one_ret)

    # -- commands -------------------------------------------------------
    def targets(self, command):
        conn = command.get("conn", "all")
        if conn == "all":
            return [ws for ws, _ in self.connections.values()]
        return [self.connections[conn][0]] if conn in self.connections else []

    async def run_command(self, command):
        kind = command["cmd"]
        if kind == "push" or kind == "answer":
            frame = envelope(command["msgId"], build(command["msgId"], command.get("payload")), command.get("reqId", 0))
            for ws in self.targets(command):
                await ws.send(frame)
        elif kind == "corrupt":
            frame = envelope(command["msgId"], b"\xff\xff\xff\xff", command.get("reqId", 0))
            for ws in self.targets(command):
                await ws.send(frame)
        elif kind == "unknown":
            frame = envelope(command.get("msgId", "NoSuchMessage"), b"", command.get("reqId", 0))
            for ws in self.targets(command):
                await ws.send(frame)
        elif kind == "garbage":
            for ws in self.targets(command):
                await ws.send(bytes.fromhex(command.get("hex", "ffffffff")))
        elif kind == "text":
            # A text frame holding an envelope.
            frame = envelope(command["msgId"], build(command["msgId"], command.get("payload")), command.get("reqId", 0))
            for ws in self.targets(command):
                await ws.send(frame.decode("latin-1") if command.get("latin1") else frame.decode("utf-8", "replace"))
        elif kind == "refuse":
            self.refused[command["msgId"]] = (command.get("code", -1), command.get("message", ""))
        elif kind == "accept":
            self.refused.pop(command["msgId"], None)
        elif kind == "hold":
            self.held.add(command["msgId"])
        elif kind == "release":
            self.held.discard(command["msgId"])
        elif kind == "double":
            self.doubled.add(command["msgId"])
        elif kind == "reject":
            self.reject_status = command.get("status", 401)
        elif kind == "initPush":
            self.init_push = command.get("payload", {})
        elif kind == "history":
            # Messages the server holds for a channel: {"channel", "type", "count", "sender"}.
            channel = command["channel"]
            for _ in range(command.get("count", 1)):
                self.next_message_id += 1
                self.history.setdefault(channel, []).append({
                    "commonPart": {"channelType": command.get("type", 1), "channelId": channel,
                                   "senderUserId": str(command.get("sender", 77)), "content": "seeded"},
                    "serverPart": {"messageId": str(self.next_message_id), "serverTime": "1700000000000"}})
        elif kind == "users":
            # Profiles the server knows: {"users": [{"userId", "userName", "serverId", ...}]}.
            for fields in command["users"]:
                self.users[int(fields["userId"])] = {k: v for k, v in fields.items() if k != "userId"}
        elif kind == "befriend":
            # Friendships that exist already: {"pairs": [[a, b], ...]}; nobody is told.
            for a, b in command["pairs"]:
                for x, y in ((a, b), (b, a)):
                    self.friends.setdefault(int(x), {})[int(y)] = {"createAt": int(time.time() * 1000),
                                                                   "gameExtra": None}
        elif kind == "loginPushes":
            self.login_pushes = bool(command["on"])
        elif kind == "close":
            for ws in self.targets(command):
                await ws.close(command.get("code", 1000), command.get("reason", ""))
        elif kind == "abort":
            for ws in self.targets(command):
                ws.transport.abort()
        elif kind == "restart":
            await self.stop()
            await asyncio.sleep(command.get("pause", 0.2))
            await self.start()
        emit("done", cmd=kind)

    async def start(self):
        ssl_context = None
        if self.args.cert:
            import ssl
            ssl_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ssl_context.load_cert_chain(self.args.cert, self.args.key)
        self.server = await websockets.serve(self.handle, "127.0.0.1", self.port, ssl=ssl_context,
                                             process_request=self.process_request, max_size=4 * 1024 * 1024,
                                             ping_interval=None)
        self.port = self.server.sockets[0].getsockname()[1]

    async def stop(self):
        for ws, _ in list(self.connections.values()):
            ws.transport.abort()
        self.server.close()
        await self.server.wait_closed()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pb2", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--app-id", default="7")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--config", default="{}")
    args = parser.parse_args()
    load_modules(args.pb2)
    server = Server(args)
    await server.start()
    print(server.port, flush=True)
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        if not line:
            break
        if line.strip():
            await server.run_command(json.loads(line))
    await server.stop()


if __name__ == "__main__":
    asyncio.run(main())
