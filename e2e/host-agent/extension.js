// The agent does its work from the test entry (agent.js); it contributes nothing.
exports.activate = () => {};
exports.deactivate = () => {};
